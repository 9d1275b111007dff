// What the self-test and temperature-monitor workers share: their task, their
// sleep, and the status record and drive information they send to its row.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "tasks/Sleep.h"
#include "tasks/TTaskThread.h"
#include "tasks/TaskTypes.h"

namespace kv {

class TTestTaskItem;

class TDriveWorker : public TTaskThread {
public:
    TTestTaskItem& Owner() const { return FOwner; }
    void ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2, const std::string& m3,
                      const std::string& m4, uint8_t s);
    void PutDevInfo();

protected:
    TDriveWorker(TTestTaskItem& owner, SleepFn sleep) : FOwner(owner), fSleep(std::move(sleep)) {}

    TTestTaskItem& FOwner;
    SleepFn fSleep;

private:
    TThreadStatus FStatus;
};

}  // namespace kv
