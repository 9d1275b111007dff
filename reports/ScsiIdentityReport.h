// The SCSI identity report: geometry, rotation, sector sizes, cache
// segmentation and switches, and error-recovery settings from four mode pages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "reports/ReportHead.h"
#include "reports/ScsiReplies.h"

namespace kv::reports {

// The mode pages the report reads, in the order it reads them, and the page
// bytes each needs (page code byte included).
struct TModePageNeed {
    uint8_t page;
    size_t length;
};
inline constexpr TModePageNeed kGeometryPage{0x04, 22};  // rigid disk geometry
inline constexpr TModePageNeed kFormatPage{0x03, 14};    // format device
inline constexpr TModePageNeed kCachingPage{0x08, 16};   // caching
inline constexpr TModePageNeed kRecoveryPage{0x01, 12};  // read-write error recovery

// A page the drive does not keep (it refused the request) is absent: its rows say "Not Reported".
struct TScsiModePages {
    std::optional<scsi::TModePage> geometry, format, caching, recovery;

    // Each page the report reads, in that order, with the place it goes.
    std::array<std::pair<TModePageNeed, std::optional<scsi::TModePage>*>, 4> Reads() {
        return {
            {{kGeometryPage, &geometry}, {kFormatPage, &format}, {kCachingPage, &caching}, {kRecoveryPage, &recovery}}};
    }
};

// KelvoraReport with the head and the ID element. sectorSize stands for the
// logical sector size when no reply carried a block descriptor.
TReportElement BuildScsiIdentityReport(const TReportHead& head, const TScsiModePages& pages, uint32_t sectorSize);

}  // namespace kv::reports
