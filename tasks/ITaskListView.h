// The main window's task list as the task creation functions and the status
// updater see it: rows with a caption and five texts (Device, Start Time,
// End Time, Status, and the hidden bad-block count), each row tied to a task.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace kv {

inline constexpr int kSubDevice = 0;
inline constexpr int kSubStartTime = 1;
inline constexpr int kSubEndTime = 2;
inline constexpr int kSubStatus = 3;
inline constexpr int kSubBads = 4;  // hidden column

class ITaskListView {
public:
    virtual ~ITaskListView() = default;

    // Runs fn on the user interface thread and returns when it has run (runs it
    // at once when called on that thread). Workers' status records come through here.
    virtual void Synchronize(const std::function<void()>& fn) = 0;

    // The calls below run on the user interface thread.
    virtual int AddRow(const std::string& caption, const std::array<std::string, 5>& subItems) = 0;
    virtual void SetRowTask(int row, int taskIndex) = 0;
    // Takes away a row whose task could not be added.
    virtual void RemoveRow(int row) = 0;
    virtual int RowCount() const = 0;
    virtual int RowTaskIndex(int row) const = 0;  // -1 when the row has no task
    virtual void SetCaption(int row, const std::string& text) = 0;
    virtual void SetSubItem(int row, int subItem, const std::string& text) = 0;
    // The row's state changed (a bad-block count arrived): recount totals, recolour.
    virtual void RowStateChanged(int row) = 0;
};

}  // namespace kv
