// The main window's task list (TestList): one row per task with its state, red
// rows for tasks that found bad blocks, the active-task and bad-block totals
// in the status bar, and the task menu. Workers reach it through ITaskListView.
#pragma once

#include <QTimer>
#include <QTreeWidget>

#include "tasks/ITaskListView.h"

class QLabel;
class QMenu;

namespace kv::app {

class TTaskList : public QTreeWidget, public ITaskListView {
    Q_OBJECT
public:
    explicit TTaskList(QWidget* parent = nullptr);

    // The two status bar panels the totals go to.
    void SetStatusPanels(QLabel* activeTasks, QLabel* badBlocks);

    // ITaskListView
    void Synchronize(const std::function<void()>& fn) override;
    int AddRow(const std::string& caption, const std::array<std::string, 5>& subItems) override;
    void SetRowTask(int row, int taskIndex) override;
    void RemoveRow(int row) override;
    int RowCount() const override { return topLevelItemCount(); }
    int RowTaskIndex(int row) const override;
    void SetCaption(int row, const std::string& text) override;
    void SetSubItem(int row, int subItem, const std::string& text) override;
    void RowStateChanged(int row) override;

    int64_t Bads() const { return fBads; }
    QMenu* TestManMenu() const { return fMenu; }
    // Task type of a row, read from its caption ("VR", "S1", ...); empty when unknown.
    static QString RowType(const QTreeWidgetItem* item);
    // Enables the menu's items for the selected row; false when no row is selected.
    bool TestManMenuPopup();

    // The menu's commands for the selected row.
    void ShowDetails();
    void PauseTask();
    void StopTask();
    void DeleteTask();
    // A single click's menu is waiting to see whether a double click follows.
    bool MenuPending() const { return fClickTimer.isActive(); }
    // Deletes the task of every row (window end); returns the task indexes.
    std::vector<int> DeleteAllTasks();

signals:
    void taskAdded();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TestListChange();
    void Recolour(QTreeWidgetItem* item);
    void OpenMenuAt(const QPoint& globalPos);
    int SelectedTask() const;

    QLabel* fActivePanel = nullptr;
    QLabel* fBadPanel = nullptr;
    QMenu* fMenu;
    QAction* fShowDetails;
    QAction* fPause;
    QAction* fStop;
    QAction* fDelete;
    int64_t fBads = 0;
    QTimer fClickTimer;  // a click opens the menu unless a double click follows
    QPoint fClickPos;
    bool fDoubleClicked = false;  // the release that ends a double click opens no menu
};

}  // namespace kv::app
