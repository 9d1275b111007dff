/*
 * Turns the parsed mode pages into Main and Feature rows under the report's body element. Each row
 * names the page it needs and a small function that picks its value out of that page; TRows calls
 * the function only when the page is present. The order of the calls is the order of the rows in
 * the file.
 */
#include "reports/ScsiIdentityReport.h"

#include <string>

namespace kv::reports {

namespace {

constexpr const char* kNotReported = "Not Reported";

class TRows {
public:
    // Keeps a reference to the body element, so nothing may be added to the root's own children
    // while this object is in use.
    explicit TRows(TReportElement& id) : id_(id) {}
    void Add(const char* element, const char* name, const std::string& value) {
        TReportElement& row = id_.Add(element);
        row.Set("Name", name);
        row.Set("Value", value);
    }
    // A row whose value comes from a page the drive may not keep.
    template <class Value>
    void FromPage(const char* element, const char* name, const std::optional<scsi::TModePage>& page, Value value) {
        Add(element, name, page ? value(*page) : kNotReported);
    }

private:
    TReportElement& id_;
};

std::string Number(uint32_t v) { return std::to_string(v); }
std::string Bytes(uint32_t v) { return std::to_string(v) + " bytes"; }
std::string Switch(bool on) { return on ? "Enabled" : "Disabled"; }
bool Bit(const scsi::TModePage& p, size_t byte, int bit) { return (p.At(byte) >> bit) & 1; }

// Takes the block length from the first page that came with a block descriptor, in the order
// format, geometry, caching, recovery. The order differs from the reading order, so it matters if
// the replies disagree.
uint32_t LogicalSectorSize(const TScsiModePages& pages, uint32_t sectorSize) {
    for (const auto* p : {&pages.format, &pages.geometry, &pages.caching, &pages.recovery})
        if (*p && (*p)->hasBlockDescriptor) return (*p)->blockLength;
    return sectorSize;
}

}  // namespace

TReportElement BuildScsiIdentityReport(const TReportHead& head, const TScsiModePages& pages, uint32_t sectorSize) {
    TReportElement root = MakeReportRoot(head, TReportKind::ScsiIdentity);
    TRows rows(root.children.front());
    // Byte positions are within each page, its page code byte being 0.
    using P = const scsi::TModePage&;
    rows.FromPage("Main", "Physical Tracks #", pages.geometry, [](P p) { return Number(p.Field(2, 3)); });
    rows.FromPage("Main", "Physical Heads #", pages.geometry, [](P p) { return Number(p.At(5)); });
    // The last bytes used from the geometry page are 20 and 21, which is why kGeometryPage asks
    // for 22. A row that reads further into a page needs that page's length raised too.
    rows.FromPage("Main", "RPM", pages.geometry, [](P p) { return Number(p.Field(20, 2)); });
    rows.FromPage("Main", "Physical Sector Size", pages.format, [](P p) { return Bytes(p.Field(12, 2)); });
    rows.Add("Main", "Logical Sector Size", Bytes(LogicalSectorSize(pages, sectorSize)));
    rows.FromPage("Main", "Cache Segments #", pages.caching, [](P p) { return Number(p.At(13)); });
    rows.FromPage("Main", "Cache Segment Size", pages.caching, [](P p) { return Bytes(p.Field(14, 2)); });
    rows.FromPage("Feature", "Write Cache", pages.caching, [](P p) { return Switch(Bit(p, 2, 2)); });
    // This bit, like those for look ahead and ECC correction, disables its function when set, so
    // it is inverted. Write Cache is a plain enable bit: byte 2 equal to 0x04 shows both caches as
    // Enabled.
    rows.FromPage("Feature", "Read Cache", pages.caching, [](P p) { return Switch(!Bit(p, 2, 0)); });
    rows.FromPage("Feature", "Read Look Ahead", pages.caching, [](P p) { return Switch(!Bit(p, 12, 5)); });
    // Three rows share byte 2 of the recovery page: 0xC1 has bits 7, 6 and 0 set and shows both
    // reallocations Enabled and ECC correction Disabled.
    rows.FromPage("Feature", "Automatic Read Reallocation", pages.recovery, [](P p) { return Switch(Bit(p, 2, 6)); });
    rows.FromPage("Feature", "Automatic Write Reallocation", pages.recovery, [](P p) { return Switch(Bit(p, 2, 7)); });
    rows.FromPage("Feature", "ECC correction", pages.recovery, [](P p) { return Switch(!Bit(p, 2, 0)); });
    rows.FromPage("Feature", "Read Retry Count", pages.recovery, [](P p) { return Number(p.At(3)); });
    rows.FromPage("Feature", "Write Retry Count", pages.recovery, [](P p) { return Number(p.At(8)); });
    rows.FromPage("Feature", "Recovery Time Limit", pages.recovery,
                  [](P p) { return std::to_string(p.Field(10, 2)) + " ms"; });
    return root;
}

}  // namespace kv::reports
