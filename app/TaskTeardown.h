// What closing the main window does to the queued tasks: whether a surface
// test is still at work, and deleting every task so that no worker reports to
// a window that is going.
#pragma once

namespace kv {
class TTaskUpdater;
}

namespace kv::app {

class TTaskList;

// A surface test whose row does not yet show an end status.
bool SurfaceTestRunning(const TTaskList& list);

// Deletes every task of the list, detaches the list and the updater from the
// task manager, and waits (answering the workers' reports) until every worker
// and map drawer has ended.
void DeleteAllTasks(TTaskList& list, TTaskUpdater* updater);

}  // namespace kv::app
