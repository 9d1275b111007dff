/*
 * Renders a report file to HTML, shows it in a web view, and saves or prints what is shown.
 * LoadReport comes first, as it sets the folder the later steps use. Saving is a chain of
 * asynchronous steps: btSaveClick collects styles and body by script, WriteTempAndSave writes them
 * to a file and loads it into the view, and SaveShownPage then asks for a path and has the web
 * engine write the archive. The outcome arrives through saveFinished, with an empty path when the
 * temporary file cannot be opened or no path is chosen.
 */
#include "app/SMARTForm.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

#include "app/Placement.h"
#include "app/UiScale.h"
#include "reports/ReportKinds.h"
#include "reports/XsltRender.h"

namespace kv::app {

namespace {

constexpr const char* kTempFile = "temp.html";
constexpr const char* kSaveFilter = "MHT File (*.mht)";

QPushButton* ToolButton(QWidget* parent, const char* name, const QString& caption, const QString& icon) {
    auto* b = new QPushButton(QIcon::fromTheme(icon), caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(Px(120), Px(41));
    return b;
}

}  // namespace

TfmSMARTForm::TfmSMARTForm() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("TfmSMARTForm"));
    // No owner window: each report has its own task-bar entry and outlives nothing but itself.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Px(630), Px(443));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("sPanel2"));
    toolbar->setFixedHeight(Px(41));
    auto* h = new QHBoxLayout(toolbar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    btSave = ToolButton(toolbar, "btSave", QStringLiteral("Save to File"), QStringLiteral("document-save"));
    btPrint = ToolButton(toolbar, "btPrint", QStringLiteral("Print"), QStringLiteral("document-print"));
    h->addWidget(btSave);
    h->addWidget(btPrint);
    h->addStretch();
    v->addWidget(toolbar);
    wbReport = new QWebEngineView(this);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    // Reports are local files that name their pictures beside them.
    wbReport->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    v->addWidget(wbReport, 1);
    connect(btSave, &QPushButton::clicked, this, &TfmSMARTForm::btSaveClick);
    connect(btPrint, &QPushButton::clicked, this, &TfmSMARTForm::btPrintClick);
    connect(wbReport, &QWebEngineView::printFinished, this, [this](bool ok) {
        // The printer is freed before the signal goes out, so a receiver that starts another print
        // does not lose its new printer.
        fPrinter.reset();
        emit printFinished(ok);
    });

    AskSavePath = [this](const QString& suggested) {
        QString path = QFileDialog::getSaveFileName(this, QString(), QDir(fFolder).filePath(suggested),
                                                    QLatin1String(kSaveFilter));
        // Only a name without a suffix gets one: "disk" becomes "disk.mht", while "disk.old"
        // stays. An empty path means the dialog was cancelled and must stay empty.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".mht");
        return path;
    };
    AskPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

void TfmSMARTForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // exchange returns the old flag while setting it, so a window that is hidden and shown again
    // keeps the place the user gave it.
    if (!std::exchange(fShownOnce, true)) CentreOnScreen(this);
}

// Defined here because destroying fPrinter needs the complete QPrinter type, which the header only
// declares.
TfmSMARTForm::~TfmSMARTForm() = default;

bool TfmSMARTForm::LoadReport(const QString& xmlPath, QString& error) {
    const auto r = reports::RenderReportFile(QFile::encodeName(xmlPath).toStdString());
    if (!r.ok) {
        error = QString::fromStdString(r.error);
        return false;
    }
    fFolder = QFileInfo(xmlPath).absolutePath();
    // The folder is the base address, so the report's pictures are found beside it.
    connect(wbReport, &QWebEngineView::loadFinished, this, &TfmSMARTForm::reportShown, Qt::SingleShotConnection);
    // Loading goes on after this call. A true result therefore means that the report was rendered,
    // and reportShown tells when the view has finished with it. That connection serves a single
    // load, so loading the temporary file later does not raise the signal again.
    wbReport->setHtml(QString::fromStdString(r.html), QUrl::fromLocalFile(fFolder + QLatin1Char('/')));
    return true;
}

QString TfmSMARTForm::SuggestedName() const {
    return QString::fromStdString(
        reports::SuggestedSaveName(Model.toStdString(), Serial.toStdString(), windowTitle().toStdString()));
}

void TfmSMARTForm::btSaveClick() {
    // Taken now and carried into the callback, since the script's answer arrives after this method
    // has returned.
    const QString title = SuggestedName();
    // The rendered report, its styles included so the archive looks like the window.
    wbReport->page()->runJavaScript(
        QStringLiteral("[Array.from(document.querySelectorAll('style')).map(s => s.outerHTML).join(''),"
                       " document.body ? document.body.outerHTML : '']"),
        [this, title](const QVariant& parts) {
            const QStringList list = parts.toStringList();
            // value() gives an empty string for a missing entry, so a script that returns nothing
            // causes no index error.
            WriteTempAndSave(title, list.value(0), list.value(1));
        });
}

void TfmSMARTForm::WriteTempAndSave(const QString& title, const QString& styles, const QString& body) {
    // The copy lies beside the report so that relative picture names still resolve when it is
    // loaded. Each save overwrites it.
    const QString tempPath = QDir(fFolder).filePath(QLatin1String(kTempFile));
    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        emit saveFinished(QString(), false);
        return;
    }
    // UTF-8 with a byte-order mark, which the web view recognises without any markup.
    const QByteArray text = QByteArray("\xEF\xBB\xBF") + "<TITLE>" + title.toHtmlEscaped().toUtf8() + "</TITLE>" +
                            styles.toUtf8() + body.toUtf8();
    if (temp.write(text) != text.size()) QMessageBox::warning(this, windowTitle(), temp.errorString());
    // Closing flushes the buffered text, which must be on disk before the view reads the file.
    temp.close();
    connect(
        wbReport, &QWebEngineView::loadFinished, this, [this](bool) { SaveShownPage(); }, Qt::SingleShotConnection);
    wbReport->load(QUrl::fromLocalFile(tempPath));
}

void TfmSMARTForm::SaveShownPage() {
    // A missing dialog function counts as a cancel.
    fSavePath = AskSavePath ? AskSavePath(SuggestedName()) : QString();
    if (fSavePath.isEmpty()) {
        emit saveFinished(QString(), false);
        return;
    }
    // The handler is connected before save() is called, because the profile announces the save as
    // a download request and its progress can be followed only through that object.
    QWebEngineProfile* profile = wbReport->page()->profile();
    connect(
        profile, &QWebEngineProfile::downloadRequested, this,
        [this](QWebEngineDownloadRequest* download) {
            // Ordinary downloads are passed over, as is a request that comes while an earlier save
            // is still held in fDownload.
            if (!download->isSavePageDownload() || fDownload) return;
            fDownload = download;
            connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
                // The signal reports a change of state, so the result is read only once the
                // download has really finished. A cancelled or interrupted one is reported as
                // false.
                if (!download->isFinished()) return;
                emit saveFinished(fSavePath, download->state() == QWebEngineDownloadRequest::DownloadCompleted);
                fDownload = nullptr;
            });
            // Only a request still waiting for an answer needs accepting; one already under way is
            // left to run.
            if (download->state() == QWebEngineDownloadRequest::DownloadRequested) download->accept();
        },
        Qt::SingleShotConnection);
    // Returns before the file is written. The MIME HTML format packs the page and its pictures
    // into one file.
    wbReport->page()->save(fSavePath, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

void TfmSMARTForm::btPrintClick() {
    // Held in a member because printing continues after this method returns and the printer must
    // exist until printFinished.
    fPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fPrinter->setPageOrientation(QPageLayout::Portrait);
    fPrinter->setDocName(windowTitle());
    // A cancelled dialog, or none set, ends here without a printFinished signal.
    if (!AskPrinter || !AskPrinter(*fPrinter)) {
        fPrinter.reset();
        return;
    }
    wbReport->print(fPrinter.get());
}

void SetDiskReportWindow(const DiskRef& disk, TfmSMARTForm* form) {
    // The disk must not be null, as it is used at once.
    disk->SetSMARTfm(form);
    // Only compared, never followed: by the time destroyed is sent the window is gone.
    const WindowRef window = form;
    // The weak pointer keeps an open window from holding the drive alive. If window B replaces A
    // for the same disk, closing A finds B stored and leaves it there.
    QObject::connect(form, &QObject::destroyed, [drive = std::weak_ptr<IDisk>(disk), window] {
        if (const DiskRef d = drive.lock(); d && d->SMARTfm() == window) d->SetSMARTfm(nullptr);
    });
}

}  // namespace kv::app
