// The task creation functions the main window calls with the selected drive,
// its index in the drive list and the window's updater. Each adds one row
// ("In Queue") and one task.
#pragma once

#include <cstdint>

#include "disk/IDisk.h"

namespace kv {

class TTaskUpdater;

void AddShortSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater);
void AddExtendedSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater);
void AddConveyanceSelfTestTask(DiskRef disk, int DevNo, TTaskUpdater* updater);
void AddTempMonitorTask(DiskRef disk, int DevNo, TTaskUpdater* updater);

// mode 0 verify, 1 read, 2 butterfly read, 3 erase; start the first LBA, count
// the number of LBAs, blocksize LBAs per block. False when nothing was added.
bool AddSurfaceTestTask(DiskRef disk, int DevNo, int mode, int64_t start, int64_t count, int64_t blocksize,
                        TTaskUpdater* updater);

}  // namespace kv
