// How a worker's status records and drive information reach its task's row:
// through the task's updater, on the user interface thread, while the worker waits.
#pragma once

#include "tasks/TaskTypes.h"

namespace kv {

class TTestTaskItem;

void SendStatus(TTestTaskItem& task, const TThreadStatus& status);
void SendDevInfo(TTestTaskItem& task);

}  // namespace kv
