// The small controls of the drive feature and command pages: an on/off switch
// with an arming flag, a status light, the status texts with their colours,
// and the one-at-a-time rule for commands that wait on a drive.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kv::app {

// An on/off switch. Tag is its arming flag: 0 while the program itself moves
// the switch, 1 afterwards; handlers act on a change only when it is 1.
class TSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TSwitch(QWidget* parent = nullptr);
    int Tag = 0;
    // Moves the switch without arming anything: Tag is 0 during the move and restored after it.
    void SetQuietly(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A coloured status light: a circle, or a rectangle behind a status text.
class TLight : public QWidget {
    Q_OBJECT
public:
    enum Shape { Circle, Rectangle };
    explicit TLight(Shape shape, QWidget* parent = nullptr);
    QColor Color() const { return fColor; }
    void SetColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape fShape;
    QColor fColor = Qt::white;
};

inline const QColor kLightOn{0, 255, 0};
inline const QColor kLightOff{255, 0, 0};
inline const QColor kLightNotSupported{255, 255, 255};
inline const QColor kLightSupported{0, 0, 128};
inline const QColor kSpindleBusy{255, 255, 0};

enum class TFeatureStatus { On, Off, NotSupported, Supported };
// "ON ", "OFF ", "Not Supported ", "Supported " with their light colours.
void ShowFeatureStatus(QLabel* text, TLight* light, TFeatureStatus status);

// Layout pieces both pages use: a caption over its value box, and a status text with its light in front.
QWidget* Captioned(const QString& caption, QWidget* box, QWidget* parent);
QHBoxLayout* StatusRow(QLabel* text, TLight* light);

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A drive command that waits with the event loop running. Only one exists at a
// time: a click that arrives while one waits on the drive is refused.
class TWaitingCommand {
public:
    TWaitingCommand();
    ~TWaitingCommand();
    TWaitingCommand(const TWaitingCommand&) = delete;
    TWaitingCommand& operator=(const TWaitingCommand&) = delete;
    bool Refused() const { return !fOwner; }
    static bool Waiting();

private:
    bool fOwner;
};

}  // namespace kv::app
