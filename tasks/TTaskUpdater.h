// Writes workers' status records into the task list (and, for surface tests,
// into the test window's log).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "disk/IDisk.h"
#include "tasks/TaskTypes.h"

namespace kv {

class ITaskListView;
class TTaskManager;

struct TTaskUpdateDev {
    int32_t Index = -1;
    DiskRef Dev;
};

// An error box: text, title (error icon).
using ErrorBoxFn = std::function<void(const std::string& text, const std::string& title)>;

class TTaskUpdater {
public:
    TTaskUpdater(ITaskListView* tList, TTaskManager& manager, ErrorBoxFn errorBox = {})
        : fList(tList), fManager(manager), fErrorBox(std::move(errorBox)) {}

    ITaskListView* MainList() const { return fList; }
    TTaskManager& Manager() const { return fManager; }
    void ShowError(const std::string& text, const std::string& title) const {
        if (fErrorBox) fErrorBox(text, title);
    }

    // From any thread: run on the user interface thread while the caller waits. Always true.
    bool UpdateTask(UpdateTypes uType, const TTaskStatus* status, const TTaskUpdateDev* dev);

    // User interface thread.
    void UpdateStatus(const TTaskStatus& st);
    void UpdateDevInfo(const TTaskUpdateDev& dev);

private:
    ITaskListView* fList;
    TTaskManager& fManager;
    ErrorBoxFn fErrorBox;
};

}  // namespace kv
