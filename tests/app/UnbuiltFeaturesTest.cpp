// Tools that are not built yet: their buttons are disabled and say so, and no
// enabled button of the start page or the tools panel answers that something
// is "not available yet".
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/BigButton.h"
#include "app/PopupPanels.h"
#include "tasks/TTaskManager.h"
#include "tests/app/AppTestSupport.h"

namespace kv::app::test {
namespace {

// A SATA drive with SMART and features, a SAS disk and a generic one.
const char* kDrives =
    "[sata]\npath = sim:sata\nname = Demo SATA disk\nbus = SCS\nhardware_ids = SCSI\\DiskATA\n"
    "controller = PCI\\CC_010601\nkind = sat\nsectors = 20000\nmodel = KELVORA DEMO HDD\nserial = S1\n"
    "firmware = 1.00\ntemperature = 36\n"
    "[sas]\npath = sim:sas\nname = Demo SAS disk\nbus = SCS\nkind = scsi\nsectors = 20000\n"
    "[gen]\npath = sim:gen\nname = Demo generic disk\nbus = NVM\nkind = generic\nsectors = 20000\n";

TEST(UnbuiltFeaturesTest, EveryUnbuiltToolIsDisabledWithATooltip) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    ModalAnswerer modal;
    Program p({folder.WriteSim(kDrives), folder.dir(), {}});
    TfmMain& w = *p.main;
    w.show();
    ASSERT_EQ(w.DriveBox->count(), 3);
    for (int drive = 0; drive < 3; ++drive) {
        w.DriveBox->setCurrentIndex(drive);
        w.DriveBoxChange();
        // The SMART and identity reports are built for the SATA and the SAS drive alike.
        for (QWidget* control : {static_cast<QWidget*>(w.btSmart), static_cast<QWidget*>(p.popupTools.Button(0))}) {
            EXPECT_EQ(control->isEnabled(), drive != 2) << drive;
            EXPECT_EQ(control->toolTip(), QString()) << drive;
        }
        // Built tools follow the drive: the SATA and SAS drives have the features page and the command builder.
        for (int tag : {1, 4}) {
            EXPECT_EQ(p.popupTools.Button(tag)->isEnabled(), drive != 2) << drive << " " << tag;
            EXPECT_FALSE(p.popupTools.Button(tag)->toolTip().endsWith(QStringLiteral(" is not built yet")));
        }
        // The task-backed tools are on exactly when their worker exists and the drive can run them.
        const std::pair<int, const char*> tasks[] = {{2, kCodeShortTest}, {3, kCodeMonitor}};
        for (const auto& [tag, code] : tasks)
            if (!TaskManager().FindWorkerFactory(code)) {
                EXPECT_FALSE(p.popupTools.Button(tag)->isEnabled()) << drive << " " << code;
                EXPECT_TRUE(p.popupTools.Button(tag)->toolTip().endsWith(QStringLiteral(" is not built yet")));
            }
    }
    for (const char* name : {"btGList", "btPList"}) {
        auto* b = w.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->isEnabled()) << name;
        EXPECT_EQ(b->toolTip(), QString()) << name;
    }
}

TEST(UnbuiltFeaturesTest, NoEnabledButtonAnswersNotAvailable) {
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    ModalAnswerer modal;
    Program p({folder.WriteSim(kDrives), folder.dir(), {}});
    TfmMain& w = *p.main;
    w.show();
    for (int drive = 0; drive < 3; ++drive) {
        w.DriveBox->setCurrentIndex(drive);
        w.DriveBoxChange();
        if (w.btSmart->isEnabled()) w.btSmart->click();
        for (int tag = 0; tag < 5; ++tag) {
            w.ShowPage(PageStart);
            w.btToolsClick();
            if (!p.popupTools.Button(tag)->isEnabled()) continue;
            p.popupTools.Button(tag)->click();
            WaitFor([] { return false; }, 20);  // boxes opened by the click are answered
        }
    }
    p.popupTools.close();
    for (const auto& seen : modal.seen())
        EXPECT_FALSE(seen.text.contains(QStringLiteral("not available"))) << seen.text.toStdString();
}

}  // namespace
}  // namespace kv::app::test
