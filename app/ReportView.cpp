/*
 * Renders a report file to HTML and shows it in a text browser inside a window that deletes itself
 * on closing. Load replaces the shown page only when rendering succeeds; after a failure the old
 * content stays.
 */
#include "app/ReportView.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/UiScale.h"
#include "reports/XsltRender.h"

namespace kv::app {

TfmReportView::TfmReportView(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TfmReportView"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Px(630), Px(443));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    fBrowser = new QTextBrowser(this);
    fBrowser->setObjectName(QStringLiteral("ReportBrowser"));
    fBrowser->setOpenExternalLinks(true);
    v->addWidget(fBrowser);
}

bool TfmReportView::Load(const QString& xmlPath, QString& error) {
    const auto r = reports::RenderReportFile(QFile::encodeName(xmlPath).toStdString());
    if (!r.ok) {
        error = QString::fromStdString(r.error);
        return false;
    }
    fBrowser->setSearchPaths({QFileInfo(xmlPath).absolutePath()});
    // The closing slash marks the address as a folder; without it, relative names would be looked
    // up one level higher.
    fBrowser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(xmlPath).absolutePath() + QLatin1Char('/')));
    fBrowser->setHtml(QString::fromStdString(r.html));
    return true;
}

}  // namespace kv::app
