#include "app/Capacity.h"

namespace kv::app {

QString CapacityText(int64_t bytes) {
    if (bytes <= 0) return {};
    // Small media (memory sticks, test images) in megabytes.
    const double b = double(bytes);
    const double unit = b >= 1e12 ? 1e12 : b >= 1e9 ? 1e9 : 1e6;
    const double value = b / unit;
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    const char* name = unit == 1e12 ? " TB" : unit == 1e9 ? " GB" : " MB";
    return QString::number(value, 'f', decimals) + QLatin1String(name);
}

}  // namespace kv::app
