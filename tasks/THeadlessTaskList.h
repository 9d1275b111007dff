// A task list without a screen: rows in memory. Synchronize runs the call on
// the calling thread under a lock, standing in for the user interface thread.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "tasks/ITaskListView.h"

namespace kv {

class THeadlessTaskList : public ITaskListView {
public:
    struct Row {
        std::string caption;
        std::array<std::string, 5> sub;
        int task = -1;
        int stateChanges = 0;
    };

    void Synchronize(const std::function<void()>& fn) override;
    int AddRow(const std::string& caption, const std::array<std::string, 5>& subItems) override;
    void SetRowTask(int row, int taskIndex) override;
    void RemoveRow(int row) override;
    int RowCount() const override;
    int RowTaskIndex(int row) const override;
    void SetCaption(int row, const std::string& text) override;
    void SetSubItem(int row, int subItem, const std::string& text) override;
    void RowStateChanged(int row) override;

    // Copies for readers on other threads.
    std::vector<Row> Rows() const;
    // The Status texts of a row in order, a text written again in a row kept once.
    std::vector<std::string> StatusHistory(int row) const;

private:
    mutable std::recursive_mutex fMutex;
    std::vector<Row> fRows;
    std::vector<std::vector<std::string>> fStatusHistory;
};

}  // namespace kv
