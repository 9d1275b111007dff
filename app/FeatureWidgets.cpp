/*
 * Draws the switch and the status light, pairs status texts with light colours, and holds the flag
 * that lets one drive command wait at a time. Both controls take their preferred size from the
 * interface scale and ask their layout to measure again when it changes. The waiting flag is
 * shared by the whole program and follows the lifetime of the command object that set it.
 */
#include "app/FeatureWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/UiScale.h"

namespace kv::app {

TSwitch::TSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&UiScale::instance(), &UiScale::changed, this, [this] { updateGeometry(); });
}

// setChecked emits toggled before it returns, so directly connected handlers run while Tag is 0.
// The earlier value is put back rather than 1, so a switch that was not armed stays so.
void TSwitch::SetQuietly(bool on) {
    const int armed = Tag;
    Tag = 0;
    setChecked(on);
    Tag = armed;
}

QSize TSwitch::sizeHint() const { return {Px(64), Px(26)}; }

void TSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2;
    const bool on = isChecked();
    QColor track = on ? QColor(0x2E, 0x9E, 0x4F) : QColor(0x9A, 0xA3, 0xAD);
    if (!isEnabled()) track = track.lighter(150);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.45));
    p.setFont(f);
    // The knob keeps 2 pixels from the track. In a 64 by 26 widget the track is 62 by 24 with
    // radius 12, so the knob is 20 wide and spans x 41 to 61 when on, 3 to 23 when off. The label
    // gets the remaining 38 pixels.
    const QRectF knob(on ? r.right() - 2 * radius + 2 : r.left() + 2, r.top() + 2, 2 * radius - 4, 2 * radius - 4);
    const QRectF label = on ? QRectF(r.left(), r.top(), r.width() - 2 * radius, r.height())
                            : QRectF(r.left() + 2 * radius, r.top(), r.width() - 2 * radius, r.height());
    p.drawText(label, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

TLight::TLight(Shape shape, QWidget* parent) : QWidget(parent), fShape(shape) {
    // A rectangle keeps the default size policy, so a layout may stretch it behind its text.
    if (shape == Circle) setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&UiScale::instance(), &UiScale::changed, this, [this] { updateGeometry(); });
}

void TLight::SetColor(const QColor& color) {
    fColor = color;
    update();
}

QSize TLight::sizeHint() const { return fShape == Circle ? QSize(Px(16), Px(16)) : QSize(Px(120), Px(28)); }

void TLight::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x5E, 0x68), 1));
    p.setBrush(fColor);
    // The half pixel inset puts the one pixel outline wholly inside the widget; on the bare edge
    // half of it would be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (fShape == Circle) {
        // The shorter side sets the diameter, so the light stays round and centred in a widget
        // that is not square.
        const qreal d = std::min(r.width(), r.height());
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else {
        p.drawRect(r);
    }
}

void ShowFeatureStatus(QLabel* text, TLight* light, TFeatureStatus status) {
    switch (status) {
        case TFeatureStatus::On:
            text->setText(QStringLiteral("ON "));
            light->SetColor(kLightOn);
            break;
        case TFeatureStatus::Off:
            text->setText(QStringLiteral("OFF "));
            light->SetColor(kLightOff);
            break;
        case TFeatureStatus::NotSupported:
            text->setText(QStringLiteral("Not Supported "));
            light->SetColor(kLightNotSupported);
            break;
        case TFeatureStatus::Supported:
            text->setText(QStringLiteral("Supported "));
            light->SetColor(kLightSupported);
            break;
    }
}

// Adding box to the layout makes it a child of the new widget, which then owns it and takes it
// along when deleted.
QWidget* Captioned(const QString& caption, QWidget* box, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new QLabel(caption, w));
    v->addWidget(box);
    return w;
}

QHBoxLayout* StatusRow(QLabel* text, TLight* light) {
    auto* h = new QHBoxLayout;
    h->addWidget(light);
    h->addWidget(text);
    h->addStretch();
    return h;
}

namespace {
bool gWaiting = false;  // the user-interface thread's only
}  // namespace

// The first object sets the flag and owns it. One created while the event loop runs inside that
// command finds the flag set and reports Refused(), which the caller must check before touching
// the drive.
TWaitingCommand::TWaitingCommand() : fOwner(!gWaiting) {
    if (fOwner) gWaiting = true;
}

TWaitingCommand::~TWaitingCommand() {
    // Only the owner clears the flag; otherwise the end of a refused command would let a further
    // one in while the first still waits.
    if (fOwner) gWaiting = false;
}

bool TWaitingCommand::Waiting() { return gWaiting; }

}  // namespace kv::app
