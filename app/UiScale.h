// The window scale modes (100, 125, 150, 200 %). Scaling is ours, not the
// platform's: the application font and every fixed size of a window follow the
// factor, and pictures are SVG rendered at the size they are drawn, so a
// window stays crisp at any mode and can change mode while it is open.
#pragma once

#include <QObject>

class QWidget;

namespace kv::app {

enum TacScaleMode { sm100 = 0, sm125 = 1, sm150 = 2, sm200 = 3, smAuto = 4, smOldMode = 5 };

class UiScale : public QObject {
    Q_OBJECT
public:
    static UiScale& instance();

    int mode() const { return fMode; }
    double factor() const { return fFactor; }
    // Modes 0 to 3 change the factor; automatic and the old mode are the design size.
    void setMode(int mode);
    int px(int designPixels) const;

signals:
    void changed();

private:
    UiScale() = default;
    int fMode = smAuto;
    double fFactor = 1.0;
    double fBaseFontPoints = 0;
};

inline int Px(int designPixels) { return UiScale::instance().px(designPixels); }

// Gives a widget a font of factor times the application's, bold or not, and keeps
// it so when the scale changes (a font set once would stay at its first size).
void KeepRelativeFont(QWidget* widget, double factor, bool bold);

}  // namespace kv::app
