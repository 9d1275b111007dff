/*
 * Carries workers' records to the task list and the test window. UpdateTask runs them through the
 * list's Synchronize; there UpdateStatus finds the row by task index, writes the texts and passes
 * some surface test states on to the window, while UpdateDevInfo leaves the list alone and gives
 * the window the drive.
 */
#include "tasks/TTaskUpdater.h"

#include "tasks/ISurfaceTestView.h"
#include "tasks/ITaskListView.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"

namespace kv {

bool TTaskUpdater::UpdateTask(UpdateTypes uType, const TTaskStatus* status, const TTaskUpdateDev* dev) {
    if (!fList) return true;
    if (uType == UpdateTypes::utStatus && status) fList->Synchronize([&] { UpdateStatus(*status); });
    if (uType == UpdateTypes::utDev && dev) fList->Synchronize([&] { UpdateDevInfo(*dev); });
    return true;
}

void TTaskUpdater::UpdateStatus(const TTaskStatus& st) {
    if (!fList || fList->RowCount() == 0) return;
    TTestTaskItem* task = fManager.GetItem(st.Index);
    if (!task) return;
    int row = -1;
    for (int r = 0; r < fList->RowCount() && row < 0; ++r)
        if (fList->RowTaskIndex(r) == st.Index) row = r;
    if (row < 0) return;

    const auto& msgs = st.Status.Msgs;
    for (int k = 0; k < 5; ++k) {
        // An empty text leaves its cell as it was. Text 0 is the caption and text k goes to
        // sub-item k - 1, so msgs[4] lands in sub-item 3.
        if (msgs[k].empty()) continue;
        if (k == 0)
            fList->SetCaption(row, msgs[k]);
        else
            fList->SetSubItem(row, k - 1, msgs[k]);
    }
    if (st.Status.Bads > 0) {
        fList->SetSubItem(row, kSubBads, std::to_string(st.Status.Bads));
        fList->RowStateChanged(row);
    }
    // The window's log already has the state; the closing records are the list's alone.
    if (msgs[4] == kTextCloseDisk || st.Status.Status == kStatusFinished) return;
    if (SurfaceCodeIn(task->TaskWorkNumber()).empty()) return;
    // Progress records stop at the list. The local shared_ptr keeps the window alive if
    // ReleaseWindow runs during the call.
    if (st.Status.Status != kStatusProgress)
        if (auto form = task->TestsForm()) form->ReportTaskStatus(st);
}

void TTaskUpdater::UpdateDevInfo(const TTaskUpdateDev& dev) {
    TTestTaskItem* task = fManager.GetItem(dev.Index);
    if (!task || SurfaceCodeIn(task->TaskWorkNumber()).empty()) return;
    PARAM p;
    p.wo = task->TaskWorkNumber();
    p.tp = dev.Dev;
    p.tsk = task;
    if (auto form = task->TestsForm()) form->PutDevInfo(p);
}

}  // namespace kv
