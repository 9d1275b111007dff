#include "app/BigButton.h"

#include <QPainter>
#include <QPainterPath>

#include "app/Pictures.h"
#include "app/UiScale.h"

namespace kv::app {

BigButton::BigButton(const QString& iconName, const QString& title, const QString& subTitle, QSize designSize,
                     int designIcon, QWidget* parent)
    : QAbstractButton(parent), fTitle(title), fSubTitle(subTitle), fDesignSize(designSize), fDesignIcon(designIcon) {
    setIcon(Picture(iconName));
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ApplyScale();
    connect(&UiScale::instance(), &UiScale::changed, this, &BigButton::ApplyScale);
}

void BigButton::ApplyScale() {
    setFixedSize(Px(fDesignSize.width()), Px(fDesignSize.height()));
    updateGeometry();
    update();
}

QSize BigButton::sizeHint() const { return size(); }

void BigButton::enterEvent(QEnterEvent* event) {
    fHover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BigButton::leaveEvent(QEvent* event) {
    fHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BigButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isEnabled();
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor face = palette().color(QPalette::Base);
    if (on && isDown()) face = face.darker(108);
    else if (on && fHover) face = QColor(0xEAF2FD);
    p.setPen(QPen(on && (fHover || hasFocus()) ? QColor(0x1D6FD8) : QColor(0xC9D1DC), Px(1)));
    p.setBrush(face);
    p.drawRoundedRect(frame, Px(10), Px(10));

    const QIcon::Mode mode = on ? QIcon::Normal : QIcon::Disabled;
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(font().pointSizeF() * 1.25);
    QFont subFont = font();
    subFont.setPointSizeF(font().pointSizeF() * 0.9);
    const QColor textColour = on ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text);
    const QColor subColour = on ? QColor(0x5D6878) : textColour;
    const QString sub = QString(fSubTitle).replace(QLatin1String("\r\n"), QLatin1String("\n"));

    // Picture on top, texts centred below.
    const int icon = Px(fDesignIcon);
    const int top = fDesignIcon >= 40 ? height() / 10 : Px(6);
    const QRect iconRect((width() - icon) / 2, top, icon, icon);
    p.drawPixmap(iconRect, this->icon().pixmap(iconRect.size(), devicePixelRatioF(), mode));
    const QRect titleRect(0, iconRect.bottom() + Px(fDesignIcon >= 40 ? 8 : 2), width(),
                          QFontMetrics(titleFont).height());
    p.setFont(titleFont);
    p.setPen(textColour);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, fTitle);
    p.setFont(subFont);
    p.setPen(subColour);
    p.drawText(QRect(Px(2), titleRect.bottom() + Px(1), width() - Px(4), height() - titleRect.bottom() - Px(2)),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, sub);
}

}  // namespace kv::app
