#include "app/TaskTeardown.h"

#include <QApplication>
#include <QThread>

#include "app/TaskList.h"
#include "tasks/TGridThread.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskThread.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TaskTypes.h"

namespace kv::app {

bool SurfaceTestRunning(const TTaskList& list) {
    // A row with an end status belongs to a worker that is winding down by itself.
    for (int row = 0; row < list.RowCount(); ++row) {
        const int index = list.RowTaskIndex(row);
        const TTestTaskItem* task = index >= 0 ? TaskManager().GetItem(index) : nullptr;
        const QString status = list.topLevelItem(row)->text(4);
        if (task && IsCriticalCode(task->TaskType()) &&
            (task->TaskStatus() == tksStarted || task->TaskStatus() == tksPaused) && !IsEndStatus(status.toStdString()))
            return true;
    }
    return false;
}

void DeleteAllTasks(TTaskList& list, TTaskUpdater* updater) {
    const std::vector<int> indexes = list.DeleteAllTasks();
    // The task list and the updater go with the main window: no worker may
    // report to them afterwards. A worker in the middle of a report waits for
    // this thread's events, so they keep running while the tasks let go.
    const auto pump = [] {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    };
    TaskManager().DetachFrontEnd(updater, pump);
    // Deleted workers end at their next block; their test windows still answer
    // them, so wait for them all however long a drive command takes.
    auto running = [](const TTaskThread* t) { return t && t->Started() && !t->Ended(); };
    for (int index : indexes) {
        TTestTaskItem* task = nullptr;
        while (!(task = TaskManager().GetItem(index))) pump();
        // A deletion that missed the lock is tried again: a worker never asked to stop would never end.
        while (task->TaskStatus() != tksDeleted) {
            TaskManager().DeleteTask(index);
            if (task->TaskStatus() != tksDeleted) pump();
        }
        while (running(task->WorkThread()) || running(task->GridThread())) pump();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kv::app
