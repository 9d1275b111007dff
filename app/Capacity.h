// A drive's capacity as people read it on the box: decimal gigabytes or terabytes.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::app {

// "2.05 GB", "512 GB", "4.00 TB" (below a gigabyte "1.02 MB"): three significant
// figures; empty for no bytes.
QString CapacityText(int64_t bytes);

}  // namespace kv::app
