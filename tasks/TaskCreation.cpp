/*
 * Turns a request for a new test into a list row and a task that know each other. The self-tests
 * and the monitor go through AddSelfTestLike, surface tests first check their arguments and write
 * their range to the drive object, and both paths end in AddRowAndTask.
 */
#include "tasks/TaskCreation.h"

#include <array>

#include "tasks/ITaskListView.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

namespace {

// One row "In Queue" and one task. Runs as one step on the user interface
// thread, so no worker reports before the row knows its task. False (and no
// row) when the task manager's lock could not be had.
bool AddRowAndTask(const DiskRef& disk, int DevNo, TTaskUpdater& updater, const std::string& code) {
    ITaskListView& list = *updater.MainList();
    const std::string taskId = code + TaskIdSuffix(code);
    const std::string description = disk->Model() + "-" + disk->Serial();
    bool added = false;
    // The lambda sets added through a reference, so the result is right only because Synchronize
    // returns after running it.
    list.Synchronize([&] {
        // The row comes first and gets its task index once AddTask has succeeded; a null task
        // takes the row away again.
        const int row = list.AddRow(taskId, {description, "", "", kTextInQueue, ""});
        TTestTaskItem* task = updater.Manager().AddTask(taskId, description, disk, false, &updater, DevNo, code);
        added = task != nullptr;
        if (added)
            list.SetRowTask(row, task->Index());
        else
            list.RemoveRow(row);
    });
    return added;
}

void AddSelfTestLike(const DiskRef& disk, int DevNo, TTaskUpdater* updater, const std::string& code,
                     const char* title) {
    if (!updater) return;
    if (!updater->MainList()) {
        updater->ShowError("Internal Error", title);
        return;
    }
    AddRowAndTask(disk, DevNo, *updater, code);
}

}  // namespace

void AddShortSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater) {
    AddSelfTestLike(disk, DevNo, updater, kCodeShortTest, "SMART Short Test Start");
}

void AddExtendedSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater) {
    AddSelfTestLike(disk, DevNo, updater, kCodeExtendedTest, "SMART Extended Test Start");
}

void AddConveyanceSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater) {
    AddSelfTestLike(disk, DevNo, updater, kCodeConveyanceTest, "SMART Conveyance Test Start");
}

void AddTempMonitorTask(DiskRef disk, int DevNo, TTaskUpdater* updater) {
    AddSelfTestLike(disk, DevNo, updater, kCodeMonitor, "Temperature Monitor Start");
}

bool AddSurfaceTestTask(DiskRef disk, int DevNo, int mode, int64_t start, int64_t count, int64_t blocksize,
                        TTaskUpdater* updater) {
    if (!updater) return false;
    if (!updater->MainList()) {
        updater->ShowError("Internal Error", "Surface Test Start");
        return false;
    }
    // Indexed by mode, so the order matters: mode 2 picks kCodeButterfly. The range check below
    // must match the array's size.
    static constexpr const char* kModes[] = {kCodeVerify, kCodeRead, kCodeButterfly, kCodeErase};
    if (mode < 0 || mode > 3) return false;
    if (DevNo < 0 || !disk) return false;
    // Must precede AddRowAndTask, since SetupTask copies the range from the drive object. The end
    // is inclusive: start 1000 and count 500 give 1499.
    disk->SetDataStartLBA(start);
    disk->SetDataEndLBA(start + count - 1);
    disk->SetBlockSize(blocksize);
    return AddRowAndTask(disk, DevNo, *updater, kModes[mode]);
}

}  // namespace kv
