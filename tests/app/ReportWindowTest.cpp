// The report windows of the main window over simulated drives answering from
// real drives' sectors: the SMART and identity reports shown in the web view,
// saved as a web archive, printed to PDF, several at once, and the start
// page's temperature and verdict. Screenshots go to the build's screenshots folder.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "app/BigButton.h"
#include "app/SMARTForm.h"
#include "tests/app/ReportWindowFixture.h"

namespace kv::app::test {
namespace {

// The folder comes from the source tree, so the working directory does not matter.
// KELVORA_SOURCE_DIR has to be a string literal, as it is joined to the next one at compile time.
std::string Blob(const char* name) { return std::string(KELVORA_SOURCE_DIR "/tests/fixtures/smart-blobs/") + name; }

// A worn laptop disk with a red attribute, a healthy desktop disk, an SSD, a
// drive that refuses SMART READ THRESHOLDS and an NVMe drive with a critical warning.
std::string Drives() {
    // The order of the sections gives the index the tests pass to Select: worn 0, disk 1, ssd 2,
    // fail 3, nvme 4. A drive added anywhere but at the end shifts the later ones.
    return "[worn]\npath = sim:worn\nbus = SCS\nkind = sat\nsectors = 195371568\nata_data = " +
           Blob("ST9100821AS--3.CME") +
           "\n[disk]\npath = sim:disk\nbus = SCS\nkind = sat\nsectors = 976773168\n"
           "ata_data = " +
           Blob("WDC_WD5000AAKS--00TMA0-12.01C01") +
           "\n[ssd]\npath = sim:ssd\nbus = SCS\nkind = sat\nsectors = 234441648\nata_data = " +
           Blob("INTEL_SSDSA2CW120G3--4PC10302") +
           "\n[fail]\npath = sim:fail\nbus = SCS\nkind = sat\nsectors = 64\nata_fail = B0:D1\nata_data = " +
           Blob("ST320410A--3.39") +
           "\n[nvme]\npath = sim:nvme\nbus = NVM\nkind = nvme\nsectors = 2048\nmodel = QEMU NVMe Ctrl\n"
           "temperature = 50\ncritical_warning = 0x02\n";
}

// Each test gets its own folder and program from SetUp. Report windows still open at the end are
// deleted by the base class's TearDown, before the program they came from is destroyed.
class ReportWindowTest : public ReportWindowFixture {
protected:
    void SetUp() override { Start({"SMART.xslt", "IDEID.xslt", "TEST.xslt", "NVME.xslt", "flash.ini"}, Drives()); }
    // Gives each picture the same widget size. The condition never holds, so the wait lasts its
    // full time. The result of save is not checked: a picture that cannot be written does not fail
    // the test.
    static void Shot(QWidget* w, const QString& name) {
        w->resize(900, 640);
        WaitFor([] { return false; }, 500);  // let the web view paint
        w->grab().save(ScreenshotFolder() + name);
    }
};

// The name must be the label's object name, letter for letter. Otherwise findChild returns null,
// and the callers use the result directly.
QLabel* InfoLabel(TfmMain& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name)); }

TEST_F(ReportWindowTest, SmartReportOfADiskWithARedAttribute) {
    Select(0);
    // Selecting a drive does not read its SMART data. The click below does, and the same label is
    // checked again at the end for the verdict.
    EXPECT_EQ(InfoLabel(Main(), "lbInfoHealth")->text(), QStringLiteral("not read yet (SMART)"));
    ASSERT_TRUE(Main().btSmart->isEnabled());
    Main().btSmart->click();
    // The argument is the number of report windows open before the click, so the wait ends once
    // there is one more.
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("S.M.A.R.T. atributes for ST9100821AS"));
    EXPECT_EQ(f->parentWidget(), nullptr);  // its own top-level window
    EXPECT_TRUE(f->testAttribute(Qt::WA_DeleteOnClose));
    // Allows for the rounding of centres to whole pixels: one pixel off both across and down gives
    // 2 and still passes.
    EXPECT_LE((f->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center()).manhattanLength(),
              2);
    // Returns the last text seen even if the wanted words never came, so the checks below print
    // what the page really held.
    const QString text = ShownText(f, QStringLiteral("Start/Stop Count"));
    for (const char* want : {"Start/Stop Count", "Red", "Failing", "HDA Temperature Minimum",
                             "Reallocation Event Count", "Yellow", "SWAT Error"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
    // The file in res is what was shown.
    QFile xml(folder.res() + QStringLiteral("SMART.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<?xml-stylesheet type=\"text/xsl\" href=\"SMART.xslt\"?>\r\n"));
    // The start page now shows what was read.
    EXPECT_EQ(InfoLabel(Main(), "lbInfoTemp")->text(), QStringLiteral("34 \u00B0C"));
    // Checks the end of the label alone, leaving the wording before the verdict open.
    EXPECT_TRUE(InfoLabel(Main(), "lbInfoHealth")->text().endsWith(QStringLiteral("red")));
    Shot(f, QStringLiteral("report-smart-red.png"));
    Main().grab().save(ScreenshotFolder() + QStringLiteral("start-health.png"));
}

// The same button serves both kinds of drive; here it has to give the NVMe title and NVME.xml. The
// warning value 0x02 set in Drives has bit 1 on, the NVMe flag for a temperature outside its
// thresholds, hence the red verdict although 50 C is shown as a plain reading.
TEST_F(ReportWindowTest, NvmeHealthReportFromTheSmartButton) {
    Select(4);
    ASSERT_TRUE(Main().btSmart->isEnabled());
    Main().btSmart->click();
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("NVMe health information for QEMU NVMe Ctrl"));
    const QString text = ShownText(f, QStringLiteral("Composite temperature"));
    for (const char* want : {"Failing", "temperature outside its thresholds", "50 C", "Available spare threshold",
                             "Red", "Device self-test", "512 bytes"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want << "\n" << text.toStdString();
    QFile xml(folder.res() + QStringLiteral("NVME.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xml.readAll().startsWith("<?xml-stylesheet type=\"text/xsl\" href=\"NVME.xslt\"?>\r\n"));
    EXPECT_EQ(InfoLabel(Main(), "lbInfoTemp")->text(), QStringLiteral("50 \u00B0C"));
    EXPECT_TRUE(InfoLabel(Main(), "lbInfoHealth")->text().endsWith(QStringLiteral("red")));
    Shot(f, QStringLiteral("report-nvme-red.png"));
}

// Opens a second report while the first is still up, to show that the windows do not share their
// content.
TEST_F(ReportWindowTest, HardDiskAndSsdReports) {
    Select(1);
    Main().btSmart->click();
    TfmSMARTForm* disk = NewWindow(0);
    ASSERT_NE(disk, nullptr);
    // 63 reallocated and 529 pending sectors: worth a look, not failing.
    const QString diskText = ShownText(disk, QStringLiteral("Multi Zone Error Rate"));
    EXPECT_TRUE(diskText.contains(QStringLiteral("Watch: 3 attribute(s)"))) << diskText.toStdString();
    EXPECT_TRUE(diskText.contains(QStringLiteral("40 C")));
    Shot(disk, QStringLiteral("report-smart-hdd.png"));
    Select(2);
    Main().btSmart->click();
    // One window is already open, so the count to pass is 1. The earlier NewWindow call also
    // recorded the disk's window as seen, which is how the new one is told apart.
    TfmSMARTForm* ssd = NewWindow(1);
    ASSERT_NE(ssd, nullptr);
    const QString text = ShownText(ssd, QStringLiteral("Detected Vendor"));
    for (const char* want : {"Media Wearout Indicator (Life Left)", "100%", "Solid-state drive", "Intel"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want;
    Shot(ssd, QStringLiteral("report-smart-ssd.png"));
    // Both windows stay, each with its own rendering, though SMART.xml was rewritten.
    EXPECT_TRUE(ShownText(disk, QStringLiteral("WDC")).contains(QStringLiteral("WDC WD5000AAKS")));
    EXPECT_EQ(Windows().size(), 2u);
    // The label follows the selected drive: the SSD is good, while the disk chosen before it was
    // one to watch.
    EXPECT_TRUE(InfoLabel(Main(), "lbInfoHealth")->text().endsWith(QStringLiteral("good")));
}

// The drive keeps its newest report window only while that window exists.
TEST_F(ReportWindowTest, DriveForgetsItsReportWindowWhenTheWindowCloses) {
    Select(1);
    // Held for the whole test, so the drive can still be asked for its window after both windows
    // are gone.
    const DiskRef disk = Main().SelectedDisk();
    ASSERT_NE(disk, nullptr);
    Main().btSmart->click();
    TfmSMARTForm* first = NewWindow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(disk->SMARTfm(), static_cast<WindowRef>(first));
    Main().btSmart->click();
    TfmSMARTForm* second = NewWindow(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(disk->SMARTfm(), static_cast<WindowRef>(second));
    // The windows delete themselves on close, but Qt posts that deletion for later. Sending the
    // deferred deletes here destroys the window before the next check, so the pointer passed in
    // must not be used afterwards.
    const auto closeAndFree = [](TfmSMARTForm* f) {
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    closeAndFree(first);  // an older window going leaves the newer one
    EXPECT_EQ(disk->SMARTfm(), static_cast<WindowRef>(second));
    closeAndFree(second);
    // The newest window has gone too, and the drive does not fall back to a stale pointer.
    EXPECT_EQ(disk->SMARTfm(), nullptr);
}

TEST_F(ReportWindowTest, IdentityReportFromTheTools) {
    Select(1);
    Main().btToolsControl->setProperty("Tag", 0);
    Main().btToolsControl->click();
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Identity Info for WDC WD5000AAKS-00TMA0"));
    const QString text = ShownText(f, QStringLiteral("LBA48"));
    // The first figure is the sector count that Drives gives this disk.
    for (const char* want :
         {"976773168", "UDMA 5", "Selected", "Transfer modes", "Automatic Acoustic Management (AAM)"})
        EXPECT_TRUE(text.contains(QLatin1String(want))) << want;
    // The identity report goes to a file of its own, apart from SMART.xml.
    EXPECT_TRUE(QFile::exists(folder.res() + QStringLiteral("IDEID.xml")));
    Shot(f, QStringLiteral("report-identity.png"));
}

TEST_F(ReportWindowTest, SaveAsWebArchiveAndPrintToPdf) {
    Select(0);
    Main().btSmart->click();
    TfmSMARTForm* f = NewWindow(0);
    ASSERT_NE(f, nullptr);
    // Called for its wait, not its result: the page must have rendered the table before it is
    // saved, or the archive could lack it.
    ShownText(f, QStringLiteral("Start/Stop Count"));
    EXPECT_EQ(f->SuggestedName(), QStringLiteral("ST9100821AS-") + f->Serial + QStringLiteral("-SMART.mht"));

    const QString archive = folder.res() + QStringLiteral("saved.mht");
    QString offered;
    // Answers in place of a file dialog and keeps the suggested name, so the test can compare it
    // with SuggestedName.
    f->AskSavePath = [&](const QString& suggested) {
        offered = suggested;
        return archive;
    };
    // Saving may end after the click has returned, so one flag tells that it ended and the other
    // how. Waiting on the result alone could not tell a failed save from one still running.
    bool saved = false, savedOk = false;
    QObject::connect(f, &TfmSMARTForm::saveFinished, [&](const QString&, bool ok) { saved = true, savedOk = ok; });
    f->btSave->click();
    ASSERT_TRUE(WaitFor([&] { return saved; }, 30000));
    EXPECT_TRUE(savedOk);
    EXPECT_EQ(offered, f->SuggestedName());
    // temp.html: the title, then the rendered report.
    QFile temp(folder.res() + QStringLiteral("temp.html"));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    const QByteArray tempText = temp.readAll();
    // The first three bytes are the UTF-8 byte order mark, and the title has to follow it
    // directly.
    EXPECT_TRUE(tempText.startsWith("\xEF\xBB\xBF<TITLE>" + f->SuggestedName().toUtf8() + "</TITLE>"));
    EXPECT_TRUE(tempText.contains("Start/Stop Count"));
    // A MIME web archive whose HTML part holds the table.
    QFile mht(archive);
    ASSERT_TRUE(mht.open(QIODevice::ReadOnly));
    QByteArray body = mht.readAll();
    EXPECT_TRUE(body.contains("MIME-Version: 1.0")) << body.left(300).toStdString();
    EXPECT_TRUE(body.contains("multipart/related"));
    EXPECT_TRUE(body.contains("Content-Type: text/html"));
    // Encoded lines may break in the middle of a word: "Start/Stop Co=\r\nunt" becomes "Start/Stop
    // Count" again. Without this the searches below could miss text that is there.
    body.replace("=\r\n", "").replace("=\n", "");  // quoted-printable soft line breaks
    EXPECT_TRUE(body.contains("Start/Stop Count"));
    EXPECT_TRUE(body.contains("<table"));

    const QString pdf = folder.res() + QStringLiteral("report.pdf");
    // Answers in place of the print dialog. It directs the output to a PDF file, so no printer is
    // needed, and returns true to go on.
    f->AskPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    bool printed = false, printedOk = false;
    QObject::connect(f, &TfmSMARTForm::printFinished, [&](bool ok) { printed = true, printedOk = ok; });
    f->btPrint->click();
    ASSERT_TRUE(WaitFor([&] { return printed; }, 60000));
    EXPECT_TRUE(printedOk);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5).startsWith("%PDF-"));
    // The signature alone would also pass for a file cut off after its header, so a minimum size
    // is asked for as well.
    EXPECT_GT(out.size(), 1000);
}

TEST_F(ReportWindowTest, ReadFailureShowsTheErrorAndNoWindow) {
    // Has to be in place before the click, since the error box is modal and waits for an answer.
    ModalAnswerer answers;
    answers.Push(ModalAnswerer::Accept());
    Select(3);
    Main().btSmart->click();
    ASSERT_TRUE(WaitFor([&] { return !answers.seen().empty(); }, 5000));
    EXPECT_EQ(answers.seen()[0].title, QStringLiteral("ST320410A"));
    EXPECT_TRUE(answers.seen()[0].text.startsWith(QStringLiteral("SMART Error : ")))
        << answers.seen()[0].text.toStdString();
    // A failed read must stop before anything is made: no window opens, and no report file is left
    // in the res folder.
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(QFile::exists(folder.res() + QStringLiteral("SMART.xml")));
}

}  // namespace
}  // namespace kv::app::test
