// The report window: a report file rendered through the stylesheet its
// processing instruction names (libxslt) and shown in a web view, with "Save
// to File" (a single-file web archive) and "Print". Every report window is an
// independent top-level window with its own task-bar entry; it frees itself
// when closed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "disk/IDisk.h"

class QPrinter;
class QPushButton;
class QWebEngineView;
class QWebEngineDownloadRequest;

namespace kv::app {

class TfmSMARTForm : public QWidget {
    Q_OBJECT
public:
    TfmSMARTForm();
    ~TfmSMARTForm() override;

    // Renders the report file and shows the result; false (with the reason)
    // when the file or its stylesheet cannot be read.
    bool LoadReport(const QString& xmlPath, QString& error);

    void btSaveClick();
    void btPrintClick();

    // The name a saved copy is offered under (model, serial, caption).
    QString SuggestedName() const;

    QString Model;
    QString Serial;

    QPushButton* btSave;
    QPushButton* btPrint;
    QWebEngineView* wbReport;

    // The save and print dialogs; tests answer them without a modal window.
    // An empty path or false cancels.
    std::function<QString(const QString& suggested)> AskSavePath;
    std::function<bool(QPrinter& printer)> AskPrinter;

signals:
    void reportShown(bool ok);
    void saveFinished(const QString& path, bool ok);
    void printFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;  // the first show is centred on the screen

private:
    bool fShownOnce = false;
    QString fFolder;  // of the report file: "temp.html" goes there
    QString fSavePath;
    std::unique_ptr<QPrinter> fPrinter;
    QPointer<QWebEngineDownloadRequest> fDownload;

    void WriteTempAndSave(const QString& title, const QString& styles, const QString& body);
    void SaveShownPage();
};

// The window becomes the disk's report window (IDisk::SMARTfm) until it goes:
// its end clears the disk's pointer, unless a newer window has taken it.
void SetDiskReportWindow(const DiskRef& disk, TfmSMARTForm* form);

}  // namespace kv::app
