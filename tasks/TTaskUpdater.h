// Writes workers' status records into the task list (and, for surface tests,
// into the test window's log).
#pragma once

#include <cstdint>

#include "disk/IDisk.h"
#include "tasks/TaskTypes.h"

namespace kv {

class ITaskListView;
class TTaskManager;

struct TTaskUpdateDev {
    int32_t Index = -1;
    DiskRef Dev;
};

class TTaskUpdater {
public:
    TTaskUpdater(ITaskListView* tList, TTaskManager& manager) : fList(tList), fManager(manager) {}

    ITaskListView* MainList() const { return fList; }
    TTaskManager& Manager() const { return fManager; }

    // From any thread: run on the user interface thread while the caller waits. Always true.
    bool UpdateTask(UpdateTypes uType, const TTaskStatus* status, const TTaskUpdateDev* dev);

    // User interface thread.
    void UpdateStatus(const TTaskStatus& st);
    void UpdateDevInfo(const TTaskUpdateDev& dev);

private:
    ITaskListView* fList;
    TTaskManager& fManager;
};

}  // namespace kv
