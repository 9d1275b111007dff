// A plain report window: the report file rendered through its stylesheet
// (libxslt) and shown as HTML, with the res folder as the place of pictures.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace kv::app {

class TfmReportView : public QWidget {
    Q_OBJECT
public:
    explicit TfmReportView(QWidget* owner);
    // False (and the renderer's reason in error) when the file cannot be shown.
    bool Load(const QString& xmlPath, QString& error);
    QTextBrowser* Browser() const { return fBrowser; }

private:
    QTextBrowser* fBrowser;
};

}  // namespace kv::app
