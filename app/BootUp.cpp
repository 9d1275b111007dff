/*
 * Shows a fixed-size splash window in the middle of the primary screen and puts each start-up
 * status on it at once. The background, icon and titles are painted by hand in paintEvent, while
 * the two changing texts are child labels on top. Both status methods go through Show, which
 * paints and handles events itself, so a text appears even while the caller keeps the GUI thread
 * busy.
 */
#include "app/BootUp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include "app/Pictures.h"
#include "app/UiScale.h"

namespace kv::app {

TfmBootUp::TfmBootUp(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fmBootUp"));
    setFixedSize(Px(321), Px(196));
    lbMain = new QLabel(QStringLiteral("Loading..."), this);
    lbMain->setObjectName(QStringLiteral("lbMain"));
    lbMain->setGeometry(Px(8), Px(96), Px(300), Px(34));
    lbAdd = new QLabel(this);
    lbAdd->setObjectName(QStringLiteral("lbAdd"));
    lbAdd->setGeometry(Px(8), Px(144), Px(300), Px(25));
    for (QLabel* l : {lbMain, lbAdd}) {
        l->setAlignment(Qt::AlignCenter);
        // A transparent background lets the gradient from paintEvent show through the labels.
        l->setStyleSheet(QStringLiteral("color: #E9EDF2; background: transparent;"));
    }
    QFont big = font();
    big.setPointSizeF(font().pointSizeF() * 1.6);
    lbMain->setFont(big);
    QFont bold = font();
    bold.setBold(true);
    lbAdd->setFont(bold);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // The screen's own origin is added because the primary screen need not start at 0, 0 on a
        // desktop of several screens.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

void TfmBootUp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1B2430));
    g.setColorAt(1, QColor(0x10161E));
    p.fillRect(rect(), g);
    const int icon = Px(44);
    const QRect iconRect(Px(20), Px(26), icon, icon);
    // Passing the device pixel ratio gets a pixmap with enough pixels to stay sharp on a scaled
    // display.
    p.drawPixmap(iconRect, Picture(QStringLiteral("kelvora")).pixmap(iconRect.size(), devicePixelRatioF()));
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(font().pointSizeF() * 2.0);
    title.setLetterSpacing(QFont::PercentageSpacing, 110);
    p.setFont(title);
    p.setPen(QColor(0xFFFFFF));
    p.drawText(QRect(iconRect.right() + Px(14), Px(22), width(), Px(34)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KELVORA"));
    QFont sub = font();
    p.setFont(sub);
    p.setPen(QColor(0x8FA3BA));
    p.drawText(QRect(iconRect.right() + Px(16), Px(52), width(), Px(20)), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Disk drive diagnostics"));
    p.setPen(QPen(QColor(0x1D6FD8), Px(2)));
    p.drawLine(Px(20), Px(86), width() - Px(20), Px(86));
}

void TfmBootUp::Show(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    // repaint draws the label now instead of queueing it. processEvents then handles waiting
    // window events, so other handlers can run before Show returns.
    label->repaint();
    QCoreApplication::processEvents();
    QThread::msleep(20);
}

void TfmBootUp::ShowStatus(const std::string& text) { Show(lbMain, text); }
void TfmBootUp::ShowDetail(const std::string& text) { Show(lbAdd, text); }

}  // namespace kv::app
