// The SCSI reports from the main window over simulated SAS drives: the log
// page report behind the SMART button, the identity report behind DRIVE ID and
// the defect lists behind G-List and P-List, each in a report window through
// its own stylesheet; refusals and malformed replies in an error box, no window.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "app/BigButton.h"
#include "app/SMARTForm.h"
#include "tests/app/ReportWindowFixture.h"

namespace kv::app::test {
namespace {

// The order of the sections matters: Select(0) takes the first drive and Select(1) the second. The
// two glist entries and the single plist entry are the counts that the defect reports must show.
// The second drive offers fewer log pages and cuts its defect reply short, which feeds the error
// test.
const char* kDrives =
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 20000\ncontroller = PCI\\CC_010700\n"
    "vendor = SEAGULL\nproduct = SIM SAS DISK\nlog_pages = all\ntemperature = 57\nglist = 8005, 16003\nplist = 1000\n"
    "[refusing]\npath = sim:refusing\nbus = SCS\nkind = scsi\nsectors = 20000\ncontroller = PCI\\CC_010700\n"
    "vendor = SEAGULL\nproduct = REFUSING\nlog_pages = 0,2,0x1A\nmalformed_reply = defect-cut\nglist = 5\n";

class ScsiReportWindowTest : public ReportWindowFixture {
protected:
    // Names the four stylesheets the reports refer to: log pages, identity, and defects in
    // physical and logical form.
    void SetUp() override { Start({"SMART_SCSI.xslt", "SCSIID.xslt", "DEFECTSP.xslt", "DEFECTSL.xslt"}, kDrives); }
    // A file that cannot be opened yields an empty array, so a report that was not written shows
    // up as a failed startsWith check.
    QByteArray ReportFile(const char* name) {
        QFile f(folder.res() + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The format is chosen before the list button is clicked, since the click starts the request
    // with the format set at that moment.
    void ClickDefects(bool physical, const char* button) {
        Main().findChild<QRadioButton*>(QLatin1String(physical ? "rbPhysical" : "rbLogical"))->setChecked(true);
        Main().findChild<QPushButton*>(QLatin1String(button))->click();
    }
};

// Follows one report from the button through the XML file to the text shown. The 57 set for the
// simulated drive must appear both in the report and on the start page.
TEST_F(ScsiReportWindowTest, LogPagesBehindTheSmartButton) {
    Select(0);
    ASSERT_TRUE(Main().btSmart->isEnabled());
    Main().btSmart->click();
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("SCSI Log Pages for SEAGULL SIM SAS DISK"));
    const QString text = ShownText(f, QStringLiteral("Current temperature"));
    for (const char* want : {"57C", "Watch:", "Count of LBAs with hard read errors", "2019 Year 07 Week",
                             "Blocks sent to initiator", "*****Hex Data*****", "Power on time"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
    // The processing instruction at the head of the XML ties the data to its stylesheet, so the
    // exact file name and the CR LF after it are part of what is checked.
    EXPECT_TRUE(
        ReportFile("SMART.xml").startsWith("<?xml-stylesheet type=\"text/xsl\" href=\"SMART_SCSI.xslt\"?>\r\n"));
    EXPECT_EQ(f->SuggestedName(), QStringLiteral("SEAGULL SIM SAS DISK-SIM0001-SMART.mht"));
    // The start page shows the temperature of the log page.
    EXPECT_EQ(Main().findChild<QLabel*>(QStringLiteral("lbInfoTemp"))->text(), QStringLiteral("57 \u00B0C"));
    f->resize(900, 640);
    // The condition is never true, so this uses the full 500 ms each time, and its result is not
    // looked at.
    WaitFor([] { return false; }, 500);  // let the web view paint
    f->grab().save(ScreenshotFolder() + QStringLiteral("report-scsi-log.png"));
}

TEST_F(ScsiReportWindowTest, IdentityBehindDriveId) {
    Select(0);
    // Tag 0 selects the identity report; it has to be set before the click that acts on it.
    Main().btToolsControl->setProperty("Tag", 0);
    Main().btToolsControl->click();
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Identity Info for SEAGULL SIM SAS DISK"));
    const QString text = ShownText(f, QStringLiteral("Recovery Time Limit"));
    for (const char* want : {"Physical Heads #", "10000 rpm", "Cache Segment Size", "600 ms", "Write Cache"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
    EXPECT_TRUE(ReportFile("SCSIID.xml").startsWith("<?xml-stylesheet type=\"text/xsl\" href=\"SCSIID.xslt\"?>\r\n"));
    f->resize(900, 640);
    WaitFor([] { return false; }, 500);
    f->grab().save(ScreenshotFolder() + QStringLiteral("report-scsi-identity.png"));
}

// Three requests open three windows, one after another, and a fourth is refused. The physical and
// logical forms must each name their own stylesheet in DEFECTS.xml, which is read back after every
// request.
TEST_F(ScsiReportWindowTest, DefectListsBehindGListAndPList) {
    Select(0);
    Main().ShowPage(PageSCSIFeatures);
    struct Case {
        bool physical;
        const char* button;
        const char* stylesheet;
        const char* want;
    };
    const Case cases[] = {
        {true, "btGList", "DEFECTSP.xslt", "G-List: 2 defect(s), physical"},
        {false, "btGList", "DEFECTSL.xslt", "16003"},
        {true, "btPList", "DEFECTSP.xslt", "P-List: 1 defect(s)"},
    };
    // Both the index of the next window and the number opened so far. The increment in the loop
    // passes the old value, so the requests use 0, 1 and 2 and the final count is 3.
    size_t windows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        ClickDefects(c.physical, c.button);
        TfmSMARTForm* f = NewWindow(windows++);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("SCSI Defects for SEAGULL SIM SAS DISK"));
        EXPECT_TRUE(ShownText(f, QLatin1String(c.want)).contains(QLatin1String(c.want)));
        EXPECT_TRUE(
            ReportFile("DEFECTS.xml")
                .startsWith(QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"") + c.stylesheet + "\"?>\r\n"));
        EXPECT_TRUE(f->SuggestedName().endsWith(QStringLiteral("-DEFECTS.mht")));
    }
    // The primary list has no logical format: refused, nothing opens.
    ModalAnswerer modal;
    ClickDefects(false, "btPList");
    // The message may come some time after the click, so the test waits for it before reading the
    // first entry.
    ASSERT_TRUE(WaitFor([&] { return !modal.seen().empty(); }, 5000));
    EXPECT_EQ(modal.seen()[0].text, QStringLiteral("Canot show P-list in Logical Format"));
    EXPECT_EQ(modal.seen()[0].title, QStringLiteral("SEAGULL SIM SAS DISK"));
    // Still three: the refusal must not have opened a window of its own.
    EXPECT_EQ(Windows().size(), windows);
}

TEST_F(ScsiReportWindowTest, RefusedAndMalformedRepliesInAnErrorBox) {
    Select(1);
    ModalAnswerer modal;
    Main().btSmart->click();
    // Waiting for the first box before asking for the defect list fixes the order in seen(): entry
    // 0 belongs to SMART, entry 1 to the defects.
    ASSERT_TRUE(WaitFor([&] { return modal.seen().size() == 1; }, 5000));
    Main().ShowPage(PageSCSIFeatures);
    ClickDefects(false, "btGList");
    ASSERT_TRUE(WaitFor([&] { return modal.seen().size() == 2; }, 5000));
    EXPECT_TRUE(modal.seen()[0].text.startsWith(QStringLiteral("SMART Error : ")))
        << modal.seen()[0].text.toStdString();
    // The logical format uses descriptors of 4 bytes, so a list of 2 bytes cannot hold even one
    // and must be reported instead of being shown as an empty list.
    EXPECT_EQ(modal.seen()[1].text,
              QStringLiteral("Get Defects Error : the drive's reply is malformed: a defect list of "
                             "2 bytes ends inside a descriptor of 4"));
    for (const auto& seen : modal.seen()) {
        EXPECT_EQ(seen.title, QStringLiteral("SEAGULL REFUSING"));
        EXPECT_EQ(seen.icon, int(QMessageBox::Critical));
    }
    EXPECT_TRUE(Windows().empty());
}

}  // namespace
}  // namespace kv::app::test
