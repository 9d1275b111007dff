/*
 * Builds rows of large buttons in popup frames and passes each choice on to another control. The
 * button's position in the item list is its tag, and a click writes that tag to OwnerControl and
 * then clicks it, so one handler there can serve the whole panel. OwnerControl has to be set by
 * the panel's user. The two derived panels supply only their items and design size.
 */
#include "app/PopupPanels.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>

#include <algorithm>

#include "app/BigButton.h"
#include "app/UiScale.h"

namespace kv::app {

PopupPanel::PopupPanel(const QList<Item>& items, int designWidth, int designHeight, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), fDesignWidth(designWidth), fDesignHeight(designHeight) {
    setFrameShape(QFrame::StyledPanel);
    // A palette, not a style sheet: a style sheet would keep the buttons' text at its first size.
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Px(4), Px(4), Px(4), Px(4));
    row->setSpacing(Px(2));
    // Takes the 4-unit margins at both ends and the 2-unit gaps off the width, then shares the
    // rest: four items in 520 get (520 - 8 - 6) / 4 = 126 each. The list must not be empty, since
    // its size is the divisor.
    const int buttonWidth = (designWidth - 8 - 2 * (int(items.size()) - 1)) / int(items.size());
    for (int tag = 0; tag < items.size(); ++tag) {
        const Item& it = items[tag];
        auto* b = new BigButton(QLatin1String(it.icon), QLatin1String(it.title), QLatin1String(it.subTitle),
                                QSize(buttonWidth, designHeight - 8), 22, this);
        b->setObjectName(QLatin1String(it.name));
        b->setProperty("Tag", tag);
        connect(b, &QAbstractButton::clicked, this, [this, tag] { ButtonClick(tag); });
        row->addWidget(b);
        fButtons.append(b);
    }
    ApplyScale();
    connect(&UiScale::instance(), &UiScale::changed, this, &PopupPanel::ApplyScale);
}

void PopupPanel::ApplyScale() {
    int buttons = 0;
    // The tallest button can raise the panel above its design height, so that none is cut off.
    for (const BigButton* b : fButtons) buttons = std::max(buttons, b->height());
    setFixedSize(Px(fDesignWidth), std::max(Px(fDesignHeight), buttons + Px(8)));
}

void PopupPanel::ButtonClick(int tag) {
    close();
    // Without an owner the click just closes the panel.
    if (!OwnerControl) return;
    // The tag must be in place before click(), which runs the owner's handlers before it returns.
    OwnerControl->setProperty("Tag", tag);
    OwnerControl->click();
}

void PopupPanel::PopupBelow(QWidget* anchor) {
    const QPoint bottomCentre = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    move(bottomCentre.x() - width() / 2, bottomCentre.y() - Px(10));
    show();
    QCoreApplication::processEvents();
}

TfmPopupTests::TfmPopupTests(QWidget* parent)
    : PopupPanel({{"btVerify", "verify", "VERIFY", "Read Data \r\nWithout Transfer"},
                  {"btRead", "read", "READ", "Read Data \r\nTo the Host"},
                  {"btButterfly", "butterfly", "BUTTERFLY", "Read Data To the Host\r\nWith Seeks"},
                  {"btErase", "erase", "ERASE", "Write Special Pattern\r\nDestructive!"}},
                 520, 80, parent) {}

TfmPopupTools::TfmPopupTools(QWidget* parent)
    : PopupPanel({{"btID", "id", "DRIVE ID", "Read Identity\r\nData"},
                  {"btFeatures", "features", "FEATURES", "Drive Tweaks\r\nand Controls"},
                  {"btTests", "smarttests", "SMART TESTS", "Drive's Offline\r\nSelf-Tests"},
                  {"btTemp", "temp", "TEMP MON", "Temperature Monitor"},
                  {"btCmd", "cmd", "COMMAND", "Build\r\nCommand Line"}},
                 670, 80, parent) {}

}  // namespace kv::app
