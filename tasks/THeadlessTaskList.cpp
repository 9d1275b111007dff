/*
 * Keeps the rows in one vector and their status histories in another at the same index, so both
 * must grow and shrink together. One mutex guards them, and it is recursive because a function run
 * by Synchronize holds it while calling the other methods here.
 */
#include "tasks/THeadlessTaskList.h"

namespace kv {

void THeadlessTaskList::Synchronize(const std::function<void()>& fn) {
    std::lock_guard lock(fMutex);
    fn();
}

int THeadlessTaskList::AddRow(const std::string& caption, const std::array<std::string, 5>& subItems) {
    std::lock_guard lock(fMutex);
    // A new row has no task yet, shown by -1, until SetRowTask links one; its first status text
    // also opens its history.
    fRows.push_back({caption, subItems, -1, 0});
    fStatusHistory.push_back({subItems[kSubStatus]});
    return static_cast<int>(fRows.size()) - 1;
}

void THeadlessTaskList::RemoveRow(int row) {
    std::lock_guard lock(fMutex);
    if (row < 0 || row >= static_cast<int>(fRows.size())) return;
    // Rows behind the removed one move down by one, so row numbers held by callers change: after
    // removing row 1, the old row 2 is row 1.
    fRows.erase(fRows.begin() + row);
    fStatusHistory.erase(fStatusHistory.begin() + row);
}

void THeadlessTaskList::SetRowTask(int row, int taskIndex) {
    std::lock_guard lock(fMutex);
    fRows[static_cast<size_t>(row)].task = taskIndex;
}

int THeadlessTaskList::RowCount() const {
    std::lock_guard lock(fMutex);
    return static_cast<int>(fRows.size());
}

int THeadlessTaskList::RowTaskIndex(int row) const {
    std::lock_guard lock(fMutex);
    return fRows[static_cast<size_t>(row)].task;
}

void THeadlessTaskList::SetCaption(int row, const std::string& text) {
    std::lock_guard lock(fMutex);
    fRows[static_cast<size_t>(row)].caption = text;
}

void THeadlessTaskList::SetSubItem(int row, int subItem, const std::string& text) {
    std::lock_guard lock(fMutex);
    fRows[static_cast<size_t>(row)].sub[static_cast<size_t>(subItem)] = text;
    // A repeat tells nothing new; a failing disk repeats its percentage once per bad block.
    auto& history = fStatusHistory[static_cast<size_t>(row)];
    // Compares with the last entry only: 5%, 5%, 6%, 5% is kept as 5%, 6%, 5%.
    if (subItem == kSubStatus && (history.empty() || history.back() != text)) history.push_back(text);
}

void THeadlessTaskList::RowStateChanged(int row) {
    std::lock_guard lock(fMutex);
    ++fRows[static_cast<size_t>(row)].stateChanges;
}

std::vector<THeadlessTaskList::Row> THeadlessTaskList::Rows() const {
    std::lock_guard lock(fMutex);
    return fRows;
}

std::vector<std::string> THeadlessTaskList::StatusHistory(int row) const {
    std::lock_guard lock(fMutex);
    return fStatusHistory[static_cast<size_t>(row)];
}

}  // namespace kv
