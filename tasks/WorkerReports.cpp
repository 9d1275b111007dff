/*
 * Packs a worker's report or drive data with the task's index and hands it to the task's updater.
 * The records are locals passed by address, valid only until the function returns.
 */
#include "tasks/WorkerReports.h"

#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

void SendStatus(TTestTaskItem& task, const TThreadStatus& status) {
    TTaskStatus st;
    st.Index = task.Index();
    st.Status = status;
    task.WithUpdater([&](TTaskUpdater& updater) { updater.UpdateTask(UpdateTypes::utStatus, &st, nullptr); });
}

void SendDevInfo(TTestTaskItem& task) {
    TTaskUpdateDev dev;
    dev.Index = task.Index();
    dev.Dev = task.DiskDev();
    task.WithUpdater([&](TTaskUpdater& updater) { updater.UpdateTask(UpdateTypes::utDev, nullptr, &dev); });
}

}  // namespace kv
