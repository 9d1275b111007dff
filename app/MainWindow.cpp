/*
 * Builds the main window as a title bar, a stack of pages and a task list under a splitter, and
 * turns clicks into reports, page switches or new tasks. The row chosen in DriveBox selects an
 * entry of fDrives; DriveBoxChange spreads that drive over the information panel, the page
 * headers, the scan fields and the enabled state of the buttons. A choice from the test or tool
 * popup arrives as a click on a hidden button, whose Tag property says which item is meant. Most
 * actions look the drive up again through SelectedDisk and give up when it is null. The widgets
 * must exist before a drive is selected, and tasks are deleted once, either on close or in the
 * destructor.
 */
#include "app/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ATA_Features.h"
#include "app/BigButton.h"
#include "app/CommandBuilder.h"
#include "app/Dialogs.h"
#include "app/DriveReportWindows.h"
#include "app/HintBalloon.h"
#include "app/Pictures.h"
#include "app/PopupPanels.h"
#include "app/ScanParams.h"
#include "app/TaskList.h"
#include "app/TaskTeardown.h"
#include "app/UiScale.h"
#include "disk/DiskTypes.h"
#include "disk/ResultText.h"
#include "disk/Settings.h"
#include "disk/Startup.h"
#include "platform/IniFile.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TaskCreation.h"

namespace kv::app {

namespace {

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    KeepRelativeFont(l, 1.0, true);
    return l;
}

// Shows drive data rather than captions, so the text can be selected with the mouse and copied.
QLabel* ValueLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QToolButton* ArrowButton(const char* name, const char* icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(Picture(QLatin1String(icon)));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The sizes depend on the current scale, so this runs once now and again on each scale change.
    // The button is the context object of the connection below, which therefore ends with the
    // button and never calls into a deleted one.
    auto apply = [b] {
        b->setIconSize(QSize(Px(40), Px(40)));
        b->setFixedSize(Px(52), Px(52));
    };
    apply();
    QObject::connect(&UiScale::instance(), &UiScale::changed, b, apply);
    return b;
}

// A control whose feature is not built yet: disabled, and its tooltip says so.
void NotBuilt(QWidget* control, const QString& what) {
    // Nothing here switches the control on again, and a later setEnabled(true) would undo it. Call
    // this after the normal enabling rules, as UpdateToolButtons does.
    control->setEnabled(false);
    control->setToolTip(what + QStringLiteral(" is not built yet"));
}

}  // namespace

TfmMain::TfmMain(const TAppOptions& options, TfmPopupTests* popupTests, TfmPopupTools* popupTools, TfmError* errorBox,
                 QWidget* parent)
    : QMainWindow(parent), fOptions(options), fPopupTests(popupTests), fPopupTools(popupTools), fErrorBox(errorBox) {
    // closeEvent compares top-level windows against this same name when it hides the others, so
    // the two strings must stay equal.
    setObjectName(QStringLiteral("TfmMain"));
    // The widgets are created first, so that the startup sequence runs on a complete window.
    BuildWindow();
    RunStartupSequence(options);
}

TfmMain::~TfmMain() {
    // closeEvent sets fClosing and deletes the tasks itself. This covers a window that is
    // destroyed without an accepted close, and the flag prevents a second pass over the same
    // tasks.
    if (!fClosing) DeleteAllTasks(*TestList, fUpdater.get());
}

// Puts the parts together from top to bottom: title bar, pages, task list, status bar. The title
// bar comes first and creates HomeItem, which ShowPage uses on every page change.
void TfmMain::BuildWindow() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(MakeTitleBar());

    sWizard = new QStackedWidget(central);
    sWizard->setObjectName(QStringLiteral("sWizard"));
    // The order of these calls fixes the page indexes. ShowPage hands its Page constant straight
    // to the stack, so inserting or moving a page here means changing the constants to match.
    sWizard->addWidget(MakeStartPage());
    sWizard->addWidget(MakeScanPage());
    sWizard->addWidget(MakeFeaturesPage());
    sWizard->addWidget(MakeCommandPage());
    sWizard->addWidget(MakeSmartTestsPage());
    sWizard->addWidget(MakeScsiPage());

    sTasksContainer = new QWidget(central);
    sTasksContainer->setObjectName(QStringLiteral("sTasksContainer"));
    auto* tv = new QVBoxLayout(sTasksContainer);
    tv->setContentsMargins(Px(6), 0, Px(6), Px(4));
    TestList = new TTaskList(sTasksContainer);
    tv->addWidget(TestList);
    // The two control buttons stay hidden and serve as message carriers. Each is given to a popup
    // as its OwnerControl, and its clicked signal leads to the handler that reads the Tag
    // property.
    btTestsControl = new QPushButton(sTasksContainer);
    btTestsControl->setObjectName(QStringLiteral("btTestsControl"));
    btTestsControl->hide();
    btToolsControl = new QPushButton(sTasksContainer);
    btToolsControl->setObjectName(QStringLiteral("btToolsControl"));
    btToolsControl->hide();
    connect(btTestsControl, &QPushButton::clicked, this, &TfmMain::btTestsControlClick);
    connect(btToolsControl, &QPushButton::clicked, this, &TfmMain::btToolsControlClick);

    sSplitter1 = new QSplitter(Qt::Vertical, central);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    sSplitter1->addWidget(sWizard);
    sSplitter1->addWidget(sTasksContainer);
    // The pages can't be dragged shut, but the task list can. A task list of height zero is what
    // TasksOpen understands as closed.
    sSplitter1->setCollapsible(0, false);
    sSplitter1->setCollapsible(1, true);
    sSplitter1->setHandleWidth(Px(8));
    // With the stretch on the upper part alone, extra window height goes to the pages and the task
    // list keeps its own height.
    sSplitter1->setStretchFactor(0, 1);
    // The signal comes from dragging the handle, not from setSizes. OpenTasks and ToggleTasks
    // therefore call sTasksContainerResize themselves.
    connect(sSplitter1, &QSplitter::splitterMoved, this, &TfmMain::sTasksContainerResize);
    // Handle 1 lies between the two parts; Qt keeps handle 0 hidden. It exists only once both
    // widgets have been added, so this can't move further up.
    sSplitter1->handle(1)->installEventFilter(this);
    v->addWidget(sSplitter1, 1);
    setCentralWidget(central);

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel(bar);
    StatusPanel1 = new QLabel(bar);
    StatusPanel2 = new QLabel(bar);
    const int widths[] = {200, 200, 50};
    QLabel* panels[] = {StatusPanel0, StatusPanel1, StatusPanel2};
    for (int i = 0; i < 3; ++i) {
        panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels[i]->setFixedWidth(Px(widths[i]));
        bar->addWidget(panels[i]);
    }
    auto* site =
        new QLabel(QStringLiteral("<a href=\"%1\">www.kelvora.example</a>").arg(QLatin1String(kSupportSite)), bar);
    site->setObjectName(QStringLiteral("lbSite"));
    site->setOpenExternalLinks(true);
    bar->addPermanentWidget(site);
    TestList->SetStatusPanels(StatusPanel0, StatusPanel1);
    // A new task makes a closed list visible. A list that is already open is left alone, so the
    // height the user gave it survives.
    connect(TestList, &TTaskList::taskAdded, this, [this] {
        if (!TasksOpen()) OpenTasks();
    });

    setMinimumSize(Px(720), Px(450));
    resize(Px(760), Px(560));
    // The panel pointers are copied into a vector because the local array is gone by the time the
    // signal fires.
    connect(&UiScale::instance(), &UiScale::changed, this, [this, panels = std::vector<QLabel*>(panels, panels + 3)] {
        const int w[] = {200, 200, 50};
        for (int i = 0; i < 3; ++i) panels[size_t(i)]->setFixedWidth(Px(w[i]));
        setMinimumSize(Px(720), Px(450));
        // Grows the window to the new minimum but does not shrink it. If Px(720) becomes 1080, a
        // window 760 wide goes to 1080, while one 1300 wide stays at 1300.
        resize(std::max(width(), Px(720)), std::max(height(), Px(450)));
    });
}

// Builds the coloured bar together with the whole "More" menu. Besides the bar it sets members
// used elsewhere, such as HomeItem, fScaleGroup and lbVersion.
QWidget* TfmMain::MakeTitleBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TitleBar"));
    // A plain child widget does not paint its palette background by itself; without this the dark
    // colour set below would not appear.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0x1B2430));
    pal.setColor(QPalette::WindowText, QColor(0xFFFFFF));
    bar->setPalette(pal);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(Px(10), Px(4), Px(6), Px(4));
    auto* logo = new QLabel(bar);
    auto applyLogo = [logo] { logo->setPixmap(Picture(QStringLiteral("kelvora")).pixmap(Px(22), Px(22))); };
    applyLogo();
    connect(&UiScale::instance(), &UiScale::changed, logo, applyLogo);
    h->addWidget(logo);
    // This stretch and the one after the version label share the free width, which keeps the title
    // near the middle between logo and menu button.
    h->addStretch();
    auto* title = BoldLabel(QStringLiteral("KELVORA "), bar);
    title->setObjectName(QStringLiteral("lbAppTitle"));
    lbVersion = new QLabel(bar);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    QPalette versionColours = lbVersion->palette();
    versionColours.setColor(QPalette::WindowText, QColor(0x8FA3BA));
    lbVersion->setPalette(versionColours);
    h->addWidget(title);
    h->addWidget(lbVersion);
    h->addStretch();
    btMore = new QToolButton(bar);
    btMore->setObjectName(QStringLiteral("btMore"));
    btMore->setIcon(Picture(QStringLiteral("more")));
    btMore->setToolTip(QStringLiteral("More"));
    btMore->setAutoRaise(true);
    const auto applyMore = [this] { btMore->setIconSize(QSize(Px(18), Px(18))); };
    applyMore();
    connect(&UiScale::instance(), &UiScale::changed, btMore, applyMore);
    // The button has no action of its own, so a press opens the menu at once.
    btMore->setPopupMode(QToolButton::InstantPopup);
    h->addWidget(btMore);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    HomeItem = PopupMenu1->addAction(QStringLiteral("Home"), this, [this] { ShowPage(PageStart); });
    HomeItem->setObjectName(QStringLiteral("HomeItem"));
    QMenu* scale = PopupMenu1->addMenu(QStringLiteral("Scale   "));
    scale->setObjectName(QStringLiteral("Scale1"));
    fScaleGroup = new QActionGroup(this);
    const char* scaleTexts[] = {"100%   ", "125%", "150%", "200%"};
    // The loop index is both the text index and the scale mode: tag 2 shows "150%" and calls
    // ScaleApp(2). Reordering the texts would change what each entry does.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = scale->addAction(QLatin1String(scaleTexts[tag]), this, [this, tag] { ScaleApp(tag); });
        a->setObjectName(QStringLiteral("Scale%1").arg(tag));
        a->setCheckable(true);
        // Stored so that the aboutToShow handler can compare the entry with the current mode.
        a->setData(tag);
        fScaleGroup->addAction(a);
    }
    QMenu* updates = PopupMenu1->addMenu(QStringLiteral("Updates"));
    AutoCheckUpdates = updates->addAction(QStringLiteral("Automatically Check For Updates"));
    AutoCheckUpdates->setObjectName(QStringLiteral("AutoCheckUpdates"));
    AutoAcceptUpdates = updates->addAction(QStringLiteral("Automatically Accept Updates"));
    AutoAcceptUpdates->setObjectName(QStringLiteral("AutoAcceptUpdates"));
    // Being checkable makes triggered carry the new state, which is what gets written to the
    // settings.
    for (QAction* a : {AutoCheckUpdates, AutoAcceptUpdates}) a->setCheckable(true);
    // Pairs each menu item with its settings key so that one handler serves both. The key is
    // copied into the lambda under its own name because C++17 does not let a lambda capture a
    // structured binding directly.
    for (auto [item, key] :
         {std::pair{AutoCheckUpdates, settings::kCheckUpdate}, std::pair{AutoAcceptUpdates, settings::kAcceptUpdate}})
        connect(item, &QAction::triggered, this, [this, key = key](bool on) {
            // The path is read when the item is triggered, not when the menu is built, so it may
            // be set after this function has run.
            platform::IniFile ini(fSettingsPath);
            settings::MainSection::WriteChoice(ini, key, on);
        });
    CheckNow1 = updates->addAction(QStringLiteral("Check Now"), this, &TfmMain::CheckNow1Click);
    CheckNow1->setObjectName(QStringLiteral("CheckNow1"));
    CreateWebUpdater();
    PopupMenu1->addAction(QStringLiteral("About"), this, &TfmMain::A1Click)->setObjectName(QStringLiteral("A1"));
    // The tick is worked out from the actual mode each time the menu opens, so it is right however
    // the mode was last changed.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : fScaleGroup->actions()) a->setChecked(a->data().toInt() == UiScale::instance().mode());
    });
    btMore->setMenu(PopupMenu1);
    return bar;
}

// Builds the drive list, the three large buttons and the information panel. Buttons start disabled
// and the panel hidden; DriveBoxChange brings them to life once there is a drive.
QWidget* TfmMain::MakeStartPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageStart"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(Px(16), Px(12), Px(16), Px(8));
    v->setSpacing(Px(12));
    DriveBox = new QComboBox(page);
    DriveBox->setObjectName(QStringLiteral("DriveBox"));
    auto applyBox = [this] {
        DriveBox->setIconSize(QSize(Px(32), Px(32)));
        DriveBox->setMinimumHeight(Px(40));
    };
    applyBox();
    connect(&UiScale::instance(), &UiScale::changed, DriveBox, applyBox);
    // The handler also writes to the scan fields and page header labels, which are made by later
    // functions. The box must therefore stay empty until all the pages are built.
    connect(DriveBox, &QComboBox::currentIndexChanged, this, &TfmMain::DriveBoxChange);
    v->addWidget(DriveBox);

    auto* row = new QHBoxLayout;
    row->setSpacing(Px(16));
    row->addStretch();
    btSmart = new BigButton(QStringLiteral("smart"), QStringLiteral("SMART"),
                            QStringLiteral("General Health Information"), QSize(150, 150), 60, page);
    btSmart->setObjectName(QStringLiteral("btSmart"));
    btTests = new BigButton(QStringLiteral("tests"), QStringLiteral("TESTS"), QStringLiteral("Read and Write Tests"),
                            QSize(150, 150), 60, page);
    btTests->setObjectName(QStringLiteral("btTests"));
    btTools = new BigButton(QStringLiteral("tools"), QStringLiteral("TOOLS"),
                            QStringLiteral("Information and Features"), QSize(150, 150), 60, page);
    btTools->setObjectName(QStringLiteral("btTools"));
    for (BigButton* b : {btSmart, btTests, btTools}) {
        b->setEnabled(false);
        row->addWidget(b);
    }
    row->addStretch();
    connect(btSmart, &QAbstractButton::clicked, this, &TfmMain::btSmartClick);
    connect(btTests, &QAbstractButton::clicked, this, &TfmMain::btTestsClick);
    connect(btTools, &QAbstractButton::clicked, this, &TfmMain::btToolsClick);
    v->addLayout(row);

    panelInfo = new QFrame(page);
    panelInfo->setObjectName(QStringLiteral("panelInfo"));
    panelInfo->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panelInfo);
    g->setHorizontalSpacing(Px(10));
    fInfoModel = ValueLabel("lbInfoModel", panelInfo);
    fInfoSN = ValueLabel("lbInfoSN", panelInfo);
    fInfoFW = ValueLabel("lbInfoFW", panelInfo);
    fInfoLBA = ValueLabel("lbInfoLBA", panelInfo);
    fInfoName = ValueLabel("lbInfoName", panelInfo);
    fInfoDevNum = ValueLabel("lbInfoDevNum", panelInfo);
    fInfoTemp = ValueLabel("lbInfoTemp", panelInfo);
    fInfoHealth = ValueLabel("lbInfoHealth", panelInfo);
    // The two tables run in parallel: row r of the grid takes entry r of each, with captions in
    // columns 0 and 2 and values in columns 1 and 3. Both need the four entries the loop below
    // expects.
    const std::pair<const char*, QLabel*> left[] = {
        {"MODEL:", fInfoModel}, {"SN:", fInfoSN}, {"FW:", fInfoFW}, {"TEMP:", fInfoTemp}};
    const std::pair<const char*, QLabel*> right[] = {
        {"LBA:", fInfoLBA}, {"NAME:", fInfoName}, {"Dev#:", fInfoDevNum}, {"HEALTH:", fInfoHealth}};
    for (int r = 0; r < 4; ++r) {
        g->addWidget(BoldLabel(QLatin1String(left[r].first), panelInfo), r, 0);
        g->addWidget(left[r].second, r, 1);
        g->addWidget(BoldLabel(QLatin1String(right[r].first), panelInfo), r, 2);
        g->addWidget(right[r].second, r, 3);
    }
    fInfoUnusable = ValueLabel("lbInfoUnusable", panelInfo);
    fInfoUnusable->setWordWrap(true);
    fInfoUnusable->hide();
    g->addWidget(fInfoUnusable, 3, 0, 1, 4);
    // The value columns share the spare width, so the captions stay next to their values.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    panelInfo->hide();
    v->addWidget(panelInfo);
    v->addStretch();
    return page;
}

// Gives the page its layout and wraps the body in the common frame. The page must have its object
// name and no layout yet. Callers may then append a button at the right edge by casting
// page->layout() to QHBoxLayout.
QWidget* TfmMain::MakePageHeader(QWidget* page, QWidget* body) {
    // Model and serial on top, "back" at the left, the page's own controls in the middle.
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(Px(8), Px(8), Px(8), Px(8));
    auto* back = ArrowButton("btBack", "back", page);
    // The scan page's button gets a name of its own, which is why the page has to be named before
    // this function is called.
    back->setObjectName(page->objectName() == QLatin1String("PageScanParams") ? QStringLiteral("btScanPrev")
                                                                              : QStringLiteral("btBack"));
    connect(back, &QToolButton::clicked, this, [this] { ShowPage(PageStart); });
    h->addWidget(back, 0, Qt::AlignVCenter);
    auto* v = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(BoldLabel(QStringLiteral("MODEL:"), page));
    auto* model = ValueLabel("lbPageModel", page);
    top->addWidget(model);
    top->addSpacing(Px(16));
    top->addWidget(BoldLabel(QStringLiteral("SN:"), page));
    auto* serial = ValueLabel("lbPageSN", page);
    top->addWidget(serial);
    top->addStretch();
    // Every header built here adds its labels to these lists, and ShowDriveInfo fills them all in
    // one go, so a new page needs no update code of its own.
    fModelLabels.push_back(model);
    fSerialLabels.push_back(serial);
    v->addLayout(top);
    v->addWidget(body, 1);
    h->addLayout(v, 1);
    return back;
}

QWidget* TfmMain::MakeScanPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageScanParams"));
    auto* body = new QWidget(page);
    auto* v = new QVBoxLayout(body);
    lbTestTitle = BoldLabel(QString(), body);
    lbTestTitle->setObjectName(QStringLiteral("lbTestTitle"));
    lbTestTitle->setAlignment(Qt::AlignCenter);
    KeepRelativeFont(lbTestTitle, 1.5, true);
    v->addWidget(lbTestTitle);
    auto* form = new QFormLayout;
    form->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
    form->setLabelAlignment(Qt::AlignRight);
    // Captures by reference, which is fine because it is used only while this function runs.
    auto edit = [&](const char* label, const char* name, const char* value) {
        auto* e = new QLineEdit(QLatin1String(value), body);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(Px(240));
        form->addRow(BoldLabel(QLatin1String(label), body), e);
        return e;
    };
    // These are starting values. ShowDriveInfo replaces the size and the block size with values
    // derived from the selected drive.
    edFirstSector = edit("FIRST SECTOR:", "edFirstSector", "0");
    edSize = edit("SIZE:", "edSize", "0");
    edBlockSize = edit("BLOCK SIZE:", "edBlockSize", "1024");
    v->addStretch();
    v->addLayout(form);
    v->addStretch();
    MakePageHeader(page, body);
    sSpeedButton1 = ArrowButton("sSpeedButton1", "next", page);
    // Must follow MakePageHeader, which installs the horizontal layout the cast relies on. Adding
    // at the end places the arrow to the right of the body, opposite the back button.
    static_cast<QHBoxLayout*>(page->layout())->addWidget(sSpeedButton1, 0, Qt::AlignVCenter);
    connect(sSpeedButton1, &QToolButton::clicked, this, &TfmMain::sSpeedButton1Click);
    return page;
}

QWidget* TfmMain::MakeSmartTestsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageSMARTTests"));
    auto* body = new QWidget(page);
    auto* row = new QHBoxLayout(body);
    row->setSpacing(Px(16));
    row->addStretch();
    btSMARTShort =
        new BigButton(QStringLiteral("short"), QStringLiteral("SHORT"),
                      QStringLiteral("Check Performance\r\nand Potential Problems"), QSize(150, 150), 56, body);
    btSMARTShort->setObjectName(QStringLiteral("btSMARTShort"));
    btSMARTExtended =
        new BigButton(QStringLiteral("extended"), QStringLiteral("EXTENDED"),
                      QStringLiteral("Full Drive Check\r\n(Could Take Hours)"), QSize(150, 150), 56, body);
    btSMARTExtended->setObjectName(QStringLiteral("btSMARTExtended"));
    btSMARTConveyance =
        new BigButton(QStringLiteral("conveyance"), QStringLiteral("CONVEYANCE"),
                      QStringLiteral("Check For \r\nTransportation Problems"), QSize(150, 150), 56, body);
    btSMARTConveyance->setObjectName(QStringLiteral("btSMARTConveyance"));
    // Numbers the buttons 1, 2 and 3 for short, extended and conveyance, the values
    // btSMARTTestClick tests for. The lambda copies the number, so the increment afterwards does
    // not affect it.
    int test = 1;
    for (BigButton* b : {btSMARTShort, btSMARTExtended, btSMARTConveyance}) {
        // Off until btToolsControlClick opens this page and enables the tests the drive supports.
        b->setEnabled(false);
        row->addWidget(b);
        connect(b, &QAbstractButton::clicked, this, [this, test] { btSMARTTestClick(test); });
        ++test;
    }
    row->addStretch();
    MakePageHeader(page, body);
    return page;
}

QWidget* TfmMain::MakeScsiPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageSCSIFeatures"));
    auto* body = new QWidget(page);
    auto* v = new QVBoxLayout(body);
    auto* group = new QGroupBox(QStringLiteral("View defects"), body);
    group->setObjectName(QStringLiteral("gbDefects"));
    auto* gv = new QHBoxLayout(group);
    auto* format = new QGroupBox(QStringLiteral("Format"), group);
    auto* fv = new QVBoxLayout(format);
    fPhysical = new QRadioButton(QStringLiteral("Physical"), format);
    fPhysical->setObjectName(QStringLiteral("rbPhysical"));
    // One format must be set from the start, because the list buttons read only this radio button
    // and take "not physical" to mean logical.
    fPhysical->setChecked(true);
    auto* logical = new QRadioButton(QStringLiteral("Logical"), format);
    logical->setObjectName(QStringLiteral("rbLogical"));
    fv->addWidget(fPhysical);
    fv->addWidget(logical);
    gv->addWidget(format);
    // Makes both buttons from one body: true gives the G-List, false the P-List. Drive and format
    // are read at the moment of the click, so a changed selection counts.
    for (const bool grown : {true, false}) {
        auto* b = new QPushButton(grown ? QStringLiteral("G-List") : QStringLiteral("P-List"), group);
        b->setObjectName(grown ? QStringLiteral("btGList") : QStringLiteral("btPList"));
        connect(b, &QPushButton::clicked, this, [this, grown] {
            if (const DiskRef disk = SelectedDisk()) ShowDefectsReport(disk, this, fPhysical->isChecked(), grown);
        });
        gv->addWidget(b);
    }
    v->addWidget(group);
    // The group gets a function rather than a drive, so it can ask for the current selection
    // whenever it needs one.
    SpindleS = new TSpindleGroup(
        QStringLiteral("S"), [this] { return SelectedDisk(); }, body);
    v->addWidget(SpindleS);
    v->addStretch();
    MakePageHeader(page, body);
    return page;
}

QWidget* TfmMain::MakeFeaturesPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageFeatures"));
    FeaturesPage = new TFeaturesPage([this] { return SelectedDisk(); }, page);
    MakePageHeader(page, FeaturesPage);
    return page;
}

QWidget* TfmMain::MakeCommandPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PageCmd"));
    CommandPage = new TCommandPage(page);
    MakePageHeader(page, CommandPage);
    sSpeedButton4 = ArrowButton("sSpeedButton4", "save", page);
    sSpeedButton4->setToolTip(QStringLiteral("Save the command line as a script"));
    static_cast<QHBoxLayout*>(page->layout())->addWidget(sSpeedButton4, 0, Qt::AlignVCenter);
    // The command page gets the drive with the call, looked up at the click, whereas the features
    // page holds a function for asking.
    connect(sSpeedButton4, &QToolButton::clicked, this, [this] { CommandPage->sSpeedButton4Click(SelectedDisk()); });
    return page;
}

// All page changes go through here, which keeps the Home entry in step: it is disabled while the
// start page is showing.
void TfmMain::ShowPage(int index) {
    sWizard->setCurrentIndex(index);
    HomeItem->setEnabled(index != PageStart);
}

int TfmMain::CurrentPage() const { return sWizard->currentIndex(); }

// Relies on row i of the box standing for fDrives[i], so both must be filled in the same order. An
// empty box has index -1 and gives null, as does a row beyond the end of the list; callers check
// for that.
DiskRef TfmMain::SelectedDisk() const {
    const int i = DriveBox->currentIndex();
    return i >= 0 && size_t(i) < fDrives.size() ? fDrives[size_t(i)] : nullptr;
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends this event on each show, also when the window returns from the notification area.
    // The flag keeps later shows from throwing the user back to the start page.
    if (fShownOnce) return;
    fShownOnce = true;
    ShowPage(PageStart);
    if (DriveBox->count() > 0) {
        DriveBox->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits nothing when row 0 is already current,
        // which is the usual case after filling the box.
        DriveBoxChange();
    }
}

void TfmMain::DriveBoxChange() {
    const DiskRef disk = SelectedDisk();
    if (!disk) return;
    ShowDriveInfo(disk);
    // Records that the panel has content. sTasksContainerResize brings the panel back only when
    // this is set, so an empty panel never appears.
    fInfoEnabled = true;
    panelInfo->setEnabled(true);
    if (!TasksOpen()) panelInfo->show();
    UpdateToolButtons(disk);
}

// Copies one drive's data to every place that shows it. It also resets the scan size and block
// size, so values typed for another drive are not carried over.
void TfmMain::ShowDriveInfo(const DiskRef& disk) {
    fInfoModel->setText(QString::fromStdString(disk->Model()));
    fInfoFW->setText(QString::fromStdString(disk->Firmware()));
    fInfoSN->setText(QString::fromStdString(disk->Serial()));
    fInfoName->setText(QString::fromStdString(disk->WinModel()));
    if (disk->DevNum() >= 0) fInfoDevNum->setText(QString::number(disk->DevNum()));
    QString lba = QString::number(static_cast<qlonglong>(disk->LBA()));
    // Decimal gigabytes, rounded down: 1953525168 sectors of 512 bytes are 1000204886016 bytes,
    // shown as 1000 GB. Below one gigabyte the result is 0 and the suffix is left out.
    const int64_t gb = disk->LBA() * disk->SectorSize() / 1000000000;
    if (gb > 0) lba += QStringLiteral(" (%1 GB)").arg(static_cast<qlonglong>(gb));
    fInfoLBA->setText(lba);
    // With the task list open the information panel is hidden: the drive box still tells.
    DriveBox->setToolTip(QStringLiteral("MODEL: %1\nSN: %2\nFW: %3\nLBA: %4")
                             .arg(fInfoModel->text(), fInfoSN->text(), fInfoFW->text(), lba));
    // The suggested test range is the whole drive.
    edSize->setText(QString::number(static_cast<qlonglong>(disk->LBA())));
    edBlockSize->setText(DefaultBlockSize(disk->LBA()));
    for (QLabel* l : fModelLabels) l->setText(QString::fromStdString(disk->Model()));
    for (QLabel* l : fSerialLabels) l->setText(QString::fromStdString(disk->Serial()));
    // A drive whose device could not be opened says why, instead of empty fields.
    fInfoUnusable->setText(UnusableReason(disk));
    fInfoUnusable->setVisible(!disk->DevHandle()->isOpen());
    ShowDriveHealth(disk);
}

// An empty result means the device is open. UpdateToolButtons uses the text both as that test and
// as the tooltip.
QString TfmMain::UnusableReason(const DiskRef& disk) {
    const auto& device = disk->DevHandle();
    if (device->isOpen()) return {};
    // Both texts go into one arg call, which replaces the markers in a single pass; a percent sign
    // inside the device name is not taken for a marker.
    return QStringLiteral("Cannot open %1: %2")
        .arg(QString::fromStdString(disk->DevID()), QString::fromStdString(platform::ErrorText(device->openError())));
}

// Shows the health last read by btSmartClick, without touching the drive. Results are kept by the
// address of the drive object, so each belongs to that object and not to a model or serial number.
void TfmMain::ShowDriveHealth(const DiskRef& disk) {
    const auto known = fHealth.find(disk.get());
    if (known == fHealth.end()) {
        const QString unread = disk->SMARTSupport() ? QStringLiteral("not read yet (SMART)") : QStringLiteral("-");
        fInfoTemp->setText(unread);
        fInfoHealth->setText(unread);
        // Clears the colour left by a previously shown drive; otherwise the placeholder would keep
        // it.
        fInfoHealth->setStyleSheet(QString());
        return;
    }
    static const char* const kColours[] = {"#1B5E20", "#8A6D00", "#B71C1C"};
    static const char* const kSymbols[] = {"\u2714 ", "\u26A0 ", "\u2716 "};  // readable without colour
    // The verdict indexes both tables, so its values must stay within 0 to 2 and in this order.
    // Value 1, for example, gives the warning sign in #8A6D00.
    const auto v = static_cast<size_t>(known->second.verdict);
    fInfoTemp->setText(TemperatureText(known->second.temperature));
    fInfoHealth->setText(QString::fromUtf8(kSymbols[v]) + QLatin1String(reports::VerdictText(known->second.verdict)));
    fInfoHealth->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(kColours[v])));
}

// Sets the buttons in layers: first by what the drive supports, then with exceptions for single
// tools, and last by whether a worker exists. Later layers override earlier ones, so the order
// matters.
void TfmMain::UpdateToolButtons(const DiskRef& disk) {
    // Nothing reaches a drive whose device could not be opened.
    const QString unusable = UnusableReason(disk);
    btTests->setEnabled(unusable.isEmpty());
    btTools->setEnabled(unusable.isEmpty());
    btTests->setToolTip(unusable);
    btTools->setToolTip(unusable);
    const bool smart = disk->SMARTSupport();
    btSmart->setEnabled(smart);
    fPopupTools->Button(3)->setEnabled(smart);  // TEMP MON
    fPopupTools->Button(2)->setEnabled(smart);  // SMART TESTS
    // SMART support alone is not enough for the self-test tool; at least one of the three tests
    // must be supported too.
    if (!disk->ShortTestSupport() && !disk->ExtTestSupport() && !disk->ConvTestSupport())
        fPopupTools->Button(2)->setEnabled(false);
    const bool features = disk->IDEFeaturesSupport() || disk->SCSIFeaturesSupport();
    for (int tag : {0, 1, 4}) fPopupTools->Button(tag)->setEnabled(features);  // DRIVE ID, FEATURES, COMMAND
    // This drive type keeps the identity report even when neither feature set is supported, so the
    // line has to follow the loop that may have just disabled it.
    if (disk->DiskType() == dt::SmartDriver) fPopupTools->Button(0)->setEnabled(true);
    btSmart->setToolTip({});
    fPopupTools->Button(0)->setToolTip({});
    // Whatever the drive supports, a tool that is not built yet stays off.
    if (!TaskManager().FindWorkerFactory(kCodeShortTest))
        NotBuilt(fPopupTools->Button(2), QStringLiteral("The SMART self-test"));
    if (!TaskManager().FindWorkerFactory(kCodeMonitor))
        NotBuilt(fPopupTools->Button(3), QStringLiteral("The temperature monitor"));
}

void TfmMain::btSmartClick() {
    const DiskRef disk = SelectedDisk();
    if (!disk) return;
    std::optional<TDriveHealth> health;
    ShowSmartReport(disk, this, &health);
    // No result came back from the report, so whatever was known about the drive before is kept.
    if (!health) return;
    fHealth[disk.get()] = *health;
    // The result is stored under the drive it was read from, but shown only if that drive is still
    // the selected one.
    if (SelectedDisk() == disk) ShowDriveHealth(disk);
}

void TfmMain::btTestsClick() {
    // The popup is told which hidden button to use before it opens, so the choice ends up in
    // btTestsControlClick.
    fPopupTests->OwnerControl = btTestsControl;
    fPopupTests->PopupBelow(btTests);
}

void TfmMain::btToolsClick() {
    fPopupTools->OwnerControl = btToolsControl;
    fPopupTools->PopupBelow(btTools);
}

void TfmMain::btTestsControlClick() {
    static const char* titles[] = {"VERIFY TEST", "READ TEST", "BUTTERFLY READ TEST", "ERASE TEST"};
    // The Tag numbers the tests in the order of the titles, and sSpeedButton1Click later reads the
    // same property as the test kind. It must therefore keep its value while the scan page is
    // open.
    const int tag = btTestsControl->property("Tag").toInt();
    if (tag < 0 || tag > 3) return;
    lbTestTitle->setText(QLatin1String(titles[tag]));
    ShowPage(PageScanParams);
}

// Runs the tool named by the Tag, with the same numbers 0 to 4 as the popup buttons in
// UpdateToolButtons. The pages for features and commands are loaded first and shown only when
// loading returns 0; any other code becomes a warning and the current page stays.
void TfmMain::btToolsControlClick() {
    const DiskRef disk = SelectedDisk();
    if (!disk) return;
    switch (btToolsControl->property("Tag").toInt()) {
        case 0: ShowIdentityReport(disk, this); break;
        case 1:
            if (disk->DiskType() == dt::TrueScsi)
                ShowPage(PageSCSIFeatures);
            else if (const uint32_t rc = FeaturesPage->LoadFeaturesPage(disk))
                QMessageBox::warning(this, windowTitle(), QString::fromStdString(ResultText(rc)));
            else
                ShowPage(PageFeatures);
            break;
        case 2:
            // Drives of this type have no self-test page here, so the choice does nothing.
            if (disk->DiskType() == dt::TrueScsi) break;
            btSMARTShort->setEnabled(disk->ShortTestSupport());
            btSMARTExtended->setEnabled(disk->ExtTestSupport());
            btSMARTConveyance->setEnabled(disk->ConvTestSupport());
            ShowPage(PageSMARTTests);
            break;
        case 3:
            AddTempMonitorTask(disk, DriveBox->currentIndex(), fUpdater.get());
            // The list is opened before the hint, which is positioned relative to it.
            if (!TasksOpen()) OpenTasks();
            ShowTaskHint(TestList, QStringLiteral("Click On The Task For More Information"), 3000);
            break;
        case 4:
            if (const uint32_t rc = CommandPage->LoadCommandPage(disk))
                QMessageBox::warning(this, windowTitle(), QString::fromStdString(ResultText(rc)));
            else
                ShowPage(PageCmd);
            break;
        default: break;
    }
}

// Takes the number assigned in MakeSmartTestsPage and adds the matching task. Any other number
// adds none, though the list and the start page are still shown.
void TfmMain::btSMARTTestClick(int test) {
    const DiskRef disk = SelectedDisk();
    if (!disk) return;
    const int devNo = DriveBox->currentIndex();
    if (test == 1) AddShortSelfTestTask(disk, devNo, fUpdater.get());
    if (test == 2) AddExtendedSelfTestTask(disk, devNo, fUpdater.get());
    if (test == 3) AddConveyanceSelfTestTask(disk, devNo, fUpdater.get());
    if (!TasksOpen()) OpenTasks();
    ShowTaskHint(TestList, QStringLiteral("Click On The Task For More Information"), 3000);
    ShowPage(PageStart);
}

// Starts the surface test set up on the scan page. Confirmation, range check and start follow one
// another, and a failure at any step returns with the page and its fields unchanged, so the user
// can correct them and try again.
void TfmMain::sSpeedButton1Click() {
    const DiskRef disk = SelectedDisk();
    if (!disk) return;
    const int kind = btTestsControl->property("Tag").toInt();
    // Kind 3 is the erase test in the title table. It asks twice, and any answer but Yes to either
    // question ends here, before a task is created.
    if (kind == 3) {
        if (fErrorBox->Ask(QStringLiteral("Erase test confirmation"),
                           QStringLiteral("Are you sure want to erase the disk ?"), QString(),
                           TfmError::btnYes | TfmError::btnNo) != mrYes)
            return;
        if (fErrorBox->Ask(QStringLiteral("Erase test confirmation"),
                           QStringLiteral("Data on the disk will be lost. Continue ?"), QString(),
                           TfmError::btnYes | TfmError::btnNo) != mrYes)
            return;
    }
    // The fields are free text, so they are checked together against the drive's sector count.
    // Only the numbers in p are used from here on, never the text.
    const TScanParams p = CheckScanParams(edFirstSector->text(), edSize->text(), edBlockSize->text(), disk->LBA());
    if (!p.ok) {
        QMessageBox::warning(this, QString(), p.message);
        return;
    }
    // A false result means that no test was started. The list is opened and the page left only
    // after success.
    if (!AddSurfaceTestTask(disk, DriveBox->currentIndex(), kind, p.first, p.size, p.blockSize, fUpdater.get())) {
        QMessageBox::warning(this, QString(), QLatin1String(kErrorStarting));
        return;
    }
    if (!TasksOpen()) OpenTasks();
    ShowTaskHint(TestList, QStringLiteral("Click On The Task For More Information"), 3000);
    ShowPage(PageStart);
}

void TfmMain::ShowTaskHint(QWidget* control, const QString& text, int ms) {
    fLastHint = QStringLiteral("   ") + text + QStringLiteral("   ");
    // One balloon is created on first use and reused for later hints. The window is its parent and
    // deletes it.
    if (!fHint) fHint = new THintBalloon(this);
    // The balloon is placed in screen coordinates, starting from the control's top edge and a
    // little in from the left.
    fHint->ShowAt(control->mapToGlobal(QPoint(Px(100), 0)), fLastHint, ms);
}

// The splitter itself holds the state; there is no separate flag that could disagree with it after
// a drag.
bool TfmMain::TasksOpen() const { return sSplitter1->sizes().value(1) > 0; }

void TfmMain::OpenTasks() {
    const int total = sSplitter1->height();
    // Two fifths of the height, but at least Px(140). With Px(140) equal to 140, a splitter 500
    // high gives the list 200, while one 300 high would give 120 and so gets 140.
    const int tasks = std::max(Px(140), total * 2 / 5);
    sSplitter1->setSizes({total - tasks, tasks});
    sTasksContainerResize();
}

void TfmMain::ToggleTasks() {
    if (!TasksOpen()) return OpenTasks();
    sSplitter1->setSizes({sSplitter1->height(), 0});
    sTasksContainerResize();
}

// Makes a click on the splitter handle open or close the task list. The events are only observed
// and then passed on, so normal dragging still works.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    // A press and release on the splitter in one place is a click; a drag moves it as usual.
    if (watched == sSplitter1->handle(1)) {
        // Global coordinates are needed because the handle moves along with a drag; positions
        // relative to it would hide the distance covered.
        if (event->type() == QEvent::MouseButtonPress)
            fSplitterPress = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The distance is the sum of both axes. With a drag distance of 10, a move by 3 and 4
        // counts as a click, one by 6 and 5 as a drag. The toggle waits for the event loop, so the
        // splitter finishes handling the release before its sizes change.
        if (event->type() == QEvent::MouseButtonRelease &&
            (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - fSplitterPress).manhattanLength() <
                QApplication::startDragDistance())
            QTimer::singleShot(0, this, &TfmMain::ToggleTasks);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The information panel and the open task list take turns. Call this after any change of the
// splitter sizes.
void TfmMain::sTasksContainerResize() {
    if (TasksOpen())
        panelInfo->hide();
    else if (fInfoEnabled)
        panelInfo->show();
}

// No widget is resized here; they follow through their own connections to UiScale::changed.
void TfmMain::ScaleApp(int mode) { UiScale::instance().setMode(mode); }

void TfmMain::A1Click() {
    TfmAbout about(this);
    about.lbTitle->setText(QStringLiteral("KELVORA v4.0"));
    const auto& v = ProgramVersion;
    // The build text appears only when the fourth number is not zero. With 12 and 5 as the last
    // two numbers it reads " Build: 12.5".
    about.lbBuild->setText(v[3] != 0 ? QStringLiteral(" Build: %1.%2").arg(v[2]).arg(v[3]) : QString());
    about.exec();
}

// Closes in a fixed order: ask, save the settings, delete the tasks, hide what is still on screen.
// Nothing is changed before the question is answered, so a refusal leaves the program running as
// it was.
void TfmMain::closeEvent(QCloseEvent* event) {
    // In command-line mode the first test fails at once, so no question can hold up an unattended
    // run. No is the default button, so pressing Enter keeps the test going.
    if (!CommandLine && SurfaceTestRunning(*TestList) &&
        QMessageBox::question(this, windowTitle(),
                              QStringLiteral("A surface test is still running.\nStop it and close the program?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // A command-line run leaves the saved window position and scale alone.
    if (!CommandLine) {
        platform::IniFile ini(fSettingsPath);
        settings::MainSection::WritePlace(ini, x(), y(), UiScale::instance().mode());
    }
    // Set before the tasks are deleted, so that the destructor knows not to do it again.
    fClosing = true;
    DeleteAllTasks(*TestList, fUpdater.get());
    if (TrayIcon) TrayIcon->hide();
    // The test windows and report windows close with the program.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->objectName() != QLatin1String("TfmMain")) w->hide();
    event->accept();
}

void TfmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !TrayIcon) return;
    // Without a notification area the window stays minimised in the normal way, since a hidden
    // window would have no icon to bring it back.
    if (isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        // Minimised to the notification area: no task-bar button while the icon shows.
        TrayIcon->show();
        // Hiding is put off until the event loop runs again, so the change of state is complete
        // before the window disappears.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

}  // namespace kv::app
