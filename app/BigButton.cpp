/*
 * Draws a button with a picture above a title and a wrapped sub-title, and fixes its size from the
 * design size, the scale and the font. ApplyScale runs at construction, on a scale change and on a
 * font change. NeededHeight and paintEvent share the same fonts, gaps and line breaks, so a layout
 * change in one must be made in the other.
 */
#include "app/BigButton.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    // The design height, or more where the font needs it: no sub-title line is cut.
    setFixedSize(Px(fDesignSize.width()), std::max(Px(fDesignSize.height()), NeededHeight()));
    updateGeometry();
    update();
}

void BigButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Larger text may need more height. ApplyScale sets only the size and not the font, so this
    // does not trigger itself.
    if (event->type() == QEvent::FontChange) ApplyScale();
}

QFont BigButton::TitleFont() const {
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(font().pointSizeF() * 1.25);
    return f;
}

QFont BigButton::SubFont() const {
    QFont f = font();
    f.setPointSizeF(font().pointSizeF() * 0.9);
    return f;
}

// Large pictures get a tenth of the design height above them, small ones a fixed gap. At 100 %, an
// icon of 48 in a height of 120 starts at 12.
int BigButton::IconTop() const { return fDesignIcon >= 40 ? Px(fDesignSize.height()) / 10 : Px(6); }
int BigButton::TitleGap() const { return Px(fDesignIcon >= 40 ? 8 : 2); }
QString BigButton::SubLines() const { return QString(fSubTitle).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// Adds up the parts from top to bottom in the order paintEvent draws them.
int BigButton::NeededHeight() const {
    // The width matches the sub-title rectangle in paintEvent, so lines wrap at the same places.
    // The 10000 is just ample height for measuring.
    const QRect sub = QFontMetrics(SubFont()).boundingRect(QRect(0, 0, Px(fDesignSize.width()) - Px(4), 10000),
                                                           Qt::AlignHCenter | Qt::TextWordWrap, SubLines());
    return IconTop() + Px(fDesignIcon) + TitleGap() + QFontMetrics(TitleFont()).height() + Px(1) + sub.height() + Px(4);
}

// The size is fixed by ApplyScale, so the current size is also the wanted one.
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
    // Pulled in by one pixel so the outline is not cut off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor face = palette().color(QPalette::Base);
    if (on && isDown())
        face = face.darker(108);
    else if (on && fHover)
        face = QColor(0xEAF2FD);
    // Keyboard focus gets the same blue outline as hovering, but not the tinted face.
    p.setPen(QPen(on && (fHover || hasFocus()) ? QColor(0x1D6FD8) : QColor(0xC9D1DC), Px(1)));
    p.setBrush(face);
    p.drawRoundedRect(frame, Px(10), Px(10));

    const QIcon::Mode mode = on ? QIcon::Normal : QIcon::Disabled;
    const QFont titleFont = TitleFont();
    const QFont subFont = SubFont();
    const QColor textColour =
        on ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text);
    const QColor subColour = on ? QColor(0x5D6878) : textColour;
    const QString sub = SubLines();

    // Picture on top, texts centred below.
    const int icon = Px(fDesignIcon);
    const QRect iconRect((width() - icon) / 2, IconTop(), icon, icon);
    p.drawPixmap(iconRect, this->icon().pixmap(iconRect.size(), devicePixelRatioF(), mode));
    const QRect titleRect(0, iconRect.bottom() + TitleGap(), width(), QFontMetrics(titleFont).height());
    p.setFont(titleFont);
    p.setPen(textColour);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop, fTitle);
    p.setFont(subFont);
    p.setPen(subColour);
    p.drawText(QRect(Px(2), titleRect.bottom() + Px(1), width() - Px(4), height() - titleRect.bottom() - Px(2)),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, sub);
}

}  // namespace kv::app
