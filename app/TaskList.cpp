/*
 * Keeps one row per task and turns clicks and menu commands on a row into calls on that task's
 * window or on the task manager. A row's link to its task is the index stored under kTaskRole,
 * while its status and bad-block count live in the cell texts, from which the colours and the
 * status bar totals are worked out. Code that changes a row therefore has to go through the row
 * methods, which recolour and recount. The widget belongs to the GUI thread, and workers get there
 * through Synchronize.
 */
#include "app/TaskList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QThread>

#include <utility>

#include "app/SmartMonForm.h"
#include "app/SmartTestForm.h"
#include "app/TestForm.h"
#include "app/UiScale.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"

namespace kv::app {

namespace {

// Column 0 carries the task index under this role, or -1 for a row without a task. It is part of
// the row itself, so it moves along when the rows are sorted.
constexpr int kTaskRole = Qt::UserRole + 1;
// Column numbers are one higher than the sub-item numbers of ITaskListView, because the caption
// takes column 0.
constexpr int kColStatus = 4;
constexpr int kColBads = 5;
const QColor kBadRowBack(255, 0, 0);
const QColor kBadRowText(255, 255, 192);

const QColor kBadRowSelected(150, 0, 0);

// A selected row that found bad blocks stays red (darker), not the plain selection colour.
class TBadRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call has to come first: it fills in the option whose palette is changed below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.siblingAtColumn(kColBads).data().toString().isEmpty()) return;
        // Both groups are set, so the row keeps its dark red when the window loses the focus.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Highlight, kBadRowSelected);
            option->palette.setColor(group, QPalette::HighlightedText, kBadRowText);
        }
    }
};

TfmTestForm* TestFormOf(TTestTaskItem* task) {
    if (!task) return nullptr;
    // The cast gives null when the task has no such window or one of another kind, which lets
    // callers try the kinds one after another.
    return dynamic_cast<TfmTestForm*>(task->TestsForm().get());
}

TfmSmartTest* SmartTestFormOf(TTestTaskItem* task) {
    if (!task) return nullptr;
    return dynamic_cast<TfmSmartTest*>(task->SmartTestForm().get());
}

// The task's window, whatever its kind; null once released.
QWidget* WindowOf(TTestTaskItem* task) {
    if (!task) return nullptr;
    if (QWidget* w = TestFormOf(task)) return w;
    if (QWidget* w = SmartTestFormOf(task)) return w;
    return dynamic_cast<TfmSmartMonForm*>(task->SmartForm().get());
}

}  // namespace

TTaskList::TTaskList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TestList"));
    setColumnCount(6);
    setHeaderLabels({QStringLiteral("Task ID"), QStringLiteral("Device"), QStringLiteral("Start Time"),
                     QStringLiteral("End Time"), QStringLiteral("Status"), QString()});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setItemDelegate(new TBadRowDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kColStatus, QHeaderView::Stretch);
    const int widths[] = {120, 150, 135, 135};
    // The widths are captured by copy because the lambda runs again on each UiScale change, long
    // after the constructor's array is gone. Only the first four columns have a fixed width; the
    // status column stretches.
    auto applyWidths = [this, widths] {
        for (int c = 0; c < 4; ++c) setColumnWidth(c, Px(widths[c]));
    };
    applyWidths();
    connect(&UiScale::instance(), &UiScale::changed, this, applyWidths);
    // Hidden but in use: this column stores the bad-block count that the colours and the totals
    // are read from.
    setColumnHidden(kColBads, true);
    // A click on a column header sorts the rows by their caption.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int) { sortItems(0, Qt::AscendingOrder); });

    fMenu = new QMenu(this);
    fMenu->setObjectName(QStringLiteral("TestManMenu"));
    fShowDetails = fMenu->addAction(QStringLiteral("Show Details          "), this, &TTaskList::ShowDetails);
    fPause = fMenu->addAction(QStringLiteral("Pause Task"), this, &TTaskList::PauseTask);
    fStop = fMenu->addAction(QStringLiteral("Stop Task"), this, &TTaskList::StopTask);
    fDelete = fMenu->addAction(QStringLiteral("Delete Task"), this, &TTaskList::DeleteTask);
    fShowDetails->setObjectName(QStringLiteral("S2"));
    fPause->setObjectName(QStringLiteral("Pause1"));
    fStop->setObjectName(QStringLiteral("Stop1"));
    fDelete->setObjectName(QStringLiteral("DeleteTask1"));

    // A first click cannot know whether a second will follow, so the menu waits for the system's
    // double-click time. The position is saved because the mouse event is gone by then.
    fClickTimer.setSingleShot(true);
    fClickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&fClickTimer, &QTimer::timeout, this, [this] { OpenMenuAt(fClickPos); });
}

void TTaskList::SetStatusPanels(QLabel* activeTasks, QLabel* badBlocks) {
    fActivePanel = activeTasks;
    fBadPanel = badBlocks;
}

void TTaskList::Synchronize(const std::function<void()>& fn) {
    // A blocking queued call to one's own thread would deadlock, hence the direct call. From
    // another thread the caller waits until fn has run, so the GUI thread must keep handling
    // events while workers report.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

int TTaskList::AddRow(const std::string& caption, const std::array<std::string, 5>& subItems) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(caption));
    for (int k = 0; k < 5; ++k) item->setText(k + 1, QString::fromStdString(subItems[size_t(k)]));
    // No task yet: commands on this row find -1 until SetRowTask gives it an index.
    item->setData(0, kTaskRole, -1);
    addTopLevelItem(item);
    Recolour(item);
    TestListChange();
    emit taskAdded();
    // Looked up last, so the result is right even if a slot of taskAdded moved the rows.
    return indexOfTopLevelItem(item);
}

void TTaskList::RemoveRow(int row) {
    // A row number that does not exist gives null here, and deleting null does nothing.
    delete takeTopLevelItem(row);
    TestListChange();
}

void TTaskList::SetRowTask(int row, int taskIndex) {
    if (auto* item = topLevelItem(row)) item->setData(0, kTaskRole, taskIndex);
}

int TTaskList::RowTaskIndex(int row) const {
    const auto* item = topLevelItem(row);
    return item ? item->data(0, kTaskRole).toInt() : -1;
}

void TTaskList::SetCaption(int row, const std::string& text) {
    if (auto* item = topLevelItem(row)) item->setText(0, QString::fromStdString(text));
    TestListChange();
}

void TTaskList::SetSubItem(int row, int subItem, const std::string& text) {
    auto* item = topLevelItem(row);
    // Sub-items run from 0 to kSubBads; other numbers are dropped without a change.
    if (!item || subItem < 0 || subItem > kSubBads) return;
    item->setText(subItem + 1, QString::fromStdString(text));
    if (subItem == kSubBads) Recolour(item);
    TestListChange();
}

void TTaskList::RowStateChanged(int row) {
    if (auto* item = topLevelItem(row)) Recolour(item);
    TestListChange();
}

void TTaskList::Recolour(QTreeWidgetItem* item) {
    // The text decides, not the number: an empty cell means no bad blocks, and even "0" would turn
    // the row red. An empty QBrush below gives a cell its default colours back.
    const bool bad = !item->text(kColBads).isEmpty();
    for (int c = 0; c < columnCount(); ++c) {
        item->setBackground(c, bad ? QBrush(kBadRowBack) : QBrush());
        item->setForeground(c, bad ? QBrush(kBadRowText) : QBrush());
    }
}

void TTaskList::TestListChange() {
    // Counts afresh from the rows on each call, starting with every row as active and taking off
    // those with an end status. Three rows, one of them ended, with counts "", "2" and "5" give 2
    // active tasks and 7 bad blocks, as empty text converts to 0.
    int active = topLevelItemCount();
    int64_t bads = 0;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        const auto* item = topLevelItem(r);
        const QString status = item->text(kColStatus);
        if (IsEndStatus(status.toStdString())) --active;
        bads += item->text(kColBads).toLongLong();
    }
    fBads = bads;
    if (fBadPanel && fBads > 0) fBadPanel->setText(QStringLiteral("Bad Blocks Found: ") + QString::number(fBads));
    if (fActivePanel) fActivePanel->setText(QStringLiteral("Active Tasks: ") + QString::number(active));
}

QString TTaskList::RowType(const QTreeWidgetItem* item) {
    if (!item) return {};
    const QString caption = item->text(0);
    // The first code found anywhere in the caption wins, so the order matters if a caption holds
    // more than one.
    for (const char* code : {kCodeVerify, kCodeRead, kCodeErase, kCodeButterfly, kCodeMonitor, kCodeShortTest,
                             kCodeExtendedTest, kCodeConveyanceTest})
        if (caption.contains(QLatin1String(code))) return QLatin1String(code);
    return {};
}

int TTaskList::SelectedTask() const {
    const auto items = selectedItems();
    // Returns -1 both when nothing is selected and when the row has no task, so callers need a
    // single test.
    return items.size() == 1 ? items.front()->data(0, kTaskRole).toInt() : -1;
}

bool TTaskList::TestManMenuPopup() {
    const auto items = selectedItems();
    if (items.isEmpty()) return false;
    const QString type = RowType(items.front());
    // Verify, read and erase rows can be paused and stopped, self-tests only stopped. Butterfly
    // and monitor rows get neither.
    const QStringList pausable{QLatin1String(kCodeVerify), QLatin1String(kCodeRead), QLatin1String(kCodeErase)};
    QStringList stoppable = pausable;
    stoppable << QLatin1String(kCodeShortTest) << QLatin1String(kCodeExtendedTest)
              << QLatin1String(kCodeConveyanceTest);
    // A task that has ended has nothing left to pause or stop.
    const bool ended = IsEndStatus(items.front()->text(kColStatus).toStdString());
    const TfmTestForm* form = TestFormOf(TaskManager().GetItem(items.front()->data(0, kTaskRole).toInt()));
    // The wording follows the form's present state, so it has to be set again each time the menu
    // opens.
    fPause->setText(form && form->Paused() ? QStringLiteral("Resume Task") : QStringLiteral("Pause Task"));
    fPause->setEnabled(pausable.contains(type) && !ended);
    fStop->setEnabled(stoppable.contains(type) && !ended);
    fShowDetails->setEnabled(true);
    fDelete->setEnabled(true);
    return true;
}

void TTaskList::OpenMenuAt(const QPoint& globalPos) {
    if (!TestManMenuPopup()) return;
    fMenu->popup(globalPos + QPoint(2, 2));
}

void TTaskList::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // A double click arrives as release, double-click event, release. The first release starts the
    // timer, the double-click event stops it and sets the flag, and the last release uses the flag
    // up here; otherwise it would start the timer again and open a menu over the details window.
    if (std::exchange(fDoubleClicked, false)) return;
    fClickPos = event->globalPosition().toPoint();
    fClickTimer.start();
}

void TTaskList::mouseDoubleClickEvent(QMouseEvent* event) {
    fClickTimer.stop();
    fDoubleClicked = true;
    QTreeWidget::mouseDoubleClickEvent(event);
    ShowDetails();
}

// A right click has no double click to wait for, so its menu opens at once.
void TTaskList::contextMenuEvent(QContextMenuEvent* event) { OpenMenuAt(event->globalPos()); }

void TTaskList::ShowDetails() {
    const int index = SelectedTask();
    if (index < 0) return;
    if (QWidget* form = WindowOf(TaskManager().GetItem(index))) {
        // Task windows may be hidden or behind others: show() brings back a closed one, and the
        // next two calls put it in front with the focus.
        form->show();
        form->raise();
        form->activateWindow();
    }
}

void TTaskList::PauseTask() {
    const int index = SelectedTask();
    if (index < 0) return;
    if (auto* form = TestFormOf(TaskManager().GetItem(index))) form->btPauseClick();
}

void TTaskList::StopTask() {
    const int index = SelectedTask();
    if (index < 0) return;
    TTestTaskItem* task = TaskManager().GetItem(index);
    // A window is of one kind only, so at most one of these two casts succeeds. For a self-test
    // the click just sets a flag that the test has to pick up.
    if (auto* form = TestFormOf(task)) form->btStopClick();
    if (auto* form = SmartTestFormOf(task)) form->btStopClick();
}

void TTaskList::DeleteTask() {
    const auto items = selectedItems();
    if (items.isEmpty()) return;
    QTreeWidgetItem* item = items.front();
    const int index = item->data(0, kTaskRole).toInt();
    if (index >= 0) TaskManager().DeleteTask(index);
    // Lets reports that workers have queued through Synchronize run while the row still exists, so
    // a late bad-block count is included in the figure read below.
    QApplication::processEvents();
    // The row goes even when the manager could not take its lock.
    const int64_t rowBads = item->text(kColBads).toLongLong();
    // Taken before the deletion, as is the row's bad count, because the item cannot be read
    // afterwards.
    const bool onlyRow = topLevelItemCount() == 1;
    delete item;
    // The total is corrected by hand, since this path does not recount: 7 with a row of 5 leaves
    // 2. At 0 the panel is cleared, which TestListChange does not do.
    fBads -= rowBads;
    if (fBadPanel) {
        if (fBads > 0)
            fBadPanel->setText(QStringLiteral("Bad Blocks Found: ") + QString::number(fBads));
        else
            fBadPanel->clear();
    }
    if (onlyRow) {
        if (fActivePanel) fActivePanel->clear();
        if (fBadPanel) fBadPanel->clear();
    }
    viewport()->update();
    QApplication::processEvents();
}

// Asks for the deletion of the tasks but leaves the rows in place. The indexes let the caller wait
// for each worker to end.
std::vector<int> TTaskList::DeleteAllTasks() {
    std::vector<int> indexes;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        const int index = RowTaskIndex(r);
        if (index < 0) continue;
        try {
            TaskManager().DeleteTask(index);
        } catch (...) {
            // The window is closing: one task that cannot be deleted must not keep the others.
        }
        // Recorded even when the deletion threw, so that the teardown code still tries that task
        // again and waits for it.
        indexes.push_back(index);
    }
    return indexes;
}

}  // namespace kv::app
