// The two drop-down panels of the main window's start page. A panel button
// copies its Tag into the owner control's "Tag" property, clicks that control
// and closes the panel.
#pragma once

#include <QFrame>
#include <QList>

class QAbstractButton;

namespace kv::app {

class BigButton;

class PopupPanel : public QFrame {
    Q_OBJECT
public:
    QAbstractButton* OwnerControl = nullptr;
    // Shows the panel with its top centre under anchor's bottom centre (10 pixels up).
    void PopupBelow(QWidget* anchor);
    BigButton* Button(int tag) const { return fButtons.value(tag); }

protected:
    struct Item {
        const char* name;
        const char* icon;
        const char* title;
        const char* subTitle;
    };
    PopupPanel(const QList<Item>& items, int designWidth, int designHeight, QWidget* parent);

private:
    void ButtonClick(int tag);
    void ApplyScale();
    QList<BigButton*> fButtons;
    int fDesignWidth;
    int fDesignHeight;
};

class TfmPopupTests : public PopupPanel {
    Q_OBJECT
public:
    explicit TfmPopupTests(QWidget* parent = nullptr);
};

class TfmPopupTools : public PopupPanel {
    Q_OBJECT
public:
    explicit TfmPopupTools(QWidget* parent = nullptr);
};

}  // namespace kv::app
