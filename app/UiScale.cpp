/*
 * Keeps the one scale factor that pixel sizes and the application font share. setMode changes it
 * and emits changed, on which widgets registered with KeepRelativeFont set their font again.
 */
#include "app/UiScale.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <cmath>

namespace kv::app {

UiScale& UiScale::instance() {
    static UiScale scale;
    return scale;
}

void UiScale::setMode(int mode) {
    static constexpr double kFactors[] = {1.0, 1.25, 1.5, 2.0};
    const double factor = mode >= sm100 && mode <= sm200 ? kFactors[mode] : 1.0;
    fMode = mode;
    // Read once, before any scaling here, so factors do not pile up: 10 points become 15 at 1.5
    // and then 12.5 at 1.25.
    if (fBaseFontPoints == 0) fBaseFontPoints = QApplication::font().pointSizeF();
    const bool factorChanged = factor != fFactor;
    fFactor = factor;
    if (!factorChanged) return;
    QFont font = QApplication::font();
    font.setPointSizeF(fBaseFontPoints * fFactor);
    QApplication::setFont(font);
    emit changed();
}

void KeepRelativeFont(QWidget* widget, double factor, bool bold) {
    const auto apply = [widget, factor, bold] {
        QFont f = QApplication::font();
        f.setPointSizeF(f.pointSizeF() * factor);
        f.setBold(bold);
        widget->setFont(f);
    };
    apply();
    // With the widget as context, the connection ends when the widget is destroyed.
    QObject::connect(&UiScale::instance(), &UiScale::changed, widget, apply);
}

int UiScale::px(int designPixels) const { return static_cast<int>(std::lround(designPixels * fFactor)); }

}  // namespace kv::app
