/*
 * Turns a SMART attribute number into a display name, with one table for hard disks and another
 * for solid-state drives. AttributeName picks the table, finds the row, lets the first variant
 * whose vendor or controller matches replace the row's own name, and pads the result to the row's
 * width. A number without a row, or a row with neither a name nor a matching variant, gives the
 * shared unknown text without padding. The tables are built on first use and only read after that,
 * so a new name needs just a new row or variant.
 */
#include "reports/AttributeNames.h"

#include <map>
#include <vector>

namespace kv::reports {

namespace {

// A name that replaces the row's own when the drive's model vendor (M) or SSD
// controller (C) is one of the listed values.
struct TVariant {
    // The lookup tests only for 'M'; with any other letter the values are compared with the
    // controller.
    char against;  // 'M' or 'C'
    // Compared as whole strings and with case, so the caller has to pass the vendor or controller
    // spelled exactly as here. Several values can share one name, as two controllers do in
    // solid-state row 184.
    std::vector<const char*> values;
    const char* name;
};

// Rows are filled by position and may leave out trailing members: {"Spin Buzzes"} has no variants
// and the default width. To set a width, a row must give the variants too, if only as {}.
struct TNameRow {
    // A null name and kUnknownAttribute written out give the same text only while the width is 0,
    // as in the solid-state table. With a width of 29 the written-out name, 17 characters long,
    // would get 12 blanks, while the null one is returned without padding.
    const char* name;  // nullptr: "Unknown Attribute" unless a variant holds
    std::vector<TVariant> variants = {};
    size_t width = kHardDiskWidth;  // hard-disk names are padded with blanks to this width

    // Being static, this takes no place in the rows' brace lists, so the third value of a row is
    // still the width.
    static constexpr size_t kHardDiskWidth = 29;
};

using TNameTable = std::map<uint8_t, TNameRow>;

// The static local is built once, at the first call, and the reference stays good for later calls.
// Two rows set their own width: 9 is padded to 30 and 205 to 28, which its variants share. Names
// longer than the width, such as the 33 characters of row 160, stay whole. Each number may appear
// once only, since a map keeps a single entry per key and drops a duplicate without an error.
const TNameTable& HardDiskNames() {
    static const TNameTable table = {
        {1, {"Raw Read Error Rate"}},
        {2, {"Throughput performance"}},
        {3, {"Spin Up Time"}},
        {4, {"Start/Stop Count"}},
        {5, {"Reallocation Sector Count"}},
        {6, {"Read Channel Margin"}},
        {7, {"Seek Error Rate"}},
        {8, {"Seek time Perfomance"}},
        {9, {"Power-On Hours Count", {}, 30}},
        {10, {"Spin Retry Count"}},
        {11, {"Recalibration Retries"}},
        {12, {"Device Power Cycle Count"}},
        {13, {"Soft read error rate"}},
        {99, {"Average FHC"}},
        {100, {"Minimum FHC"}},
        {101, {"Maximum FHC"}},
        {160, {"Free-fall Sensor Self Test Result"}},
        {183, {"SATA Downshift Error Count"}},
        {184, {"End To End Error Count"}},
        {185, {"Head Stability"}},
        {186, {"Induced Op-Vibration Detection"}},
        {187, {"Reported Uncorrectable Error"}},
        {188, {"Reported Command Timeouts"}},
        {189, {"High Fly Writes"}},
        {190, {"Airflow Temperature"}},
        {191, {"G-sense Rate/Servo tracking"}},
        {192, {"Emergency Retract Count"}},
        {193, {"Load/unload Cycle Count"}},
        {194, {"HDA Temperature"}},
        {195,
         {"Hardware ECC Recovered", {{'M', {"FUJITSU"}, "ECC On The Fly Count"}, {'M', {"SEAGATE"}, "Error Rate"}}}},
        {196, {"Reallocation Event Count"}},
        {197, {"Current Pending Errors Count"}},
        {198, {"Uncorrectable Errors Count"}},
        {199, {"UltraDMA CRC Errors"}},
        {200, {"Write Error Rate", {{'M', {"WDC"}, "Multi Zone Error Rate"}}}},
        {201, {"Soft Read Error Rate", {{'M', {"FUJITSU"}, "Detected TA Count"}}}},
        {202,
         {"Data Address Mark Errors", {{'M', {"FUJITSU"}, "TA Counter Increased"}, {'M', {"SEAGATE"}, "SWAT Error"}}}},
        {203, {"ECC Errors", {{'M', {"FUJITSU", "WDC"}, "Run Out Cancel"}}}},
        {204, {"Soft ECC Corrections Count", {{'M', {"FUJITSU"}, "Shock Count During Write"}}}},
        {205,
         {"Thermal Asperity Errors",
          {{'M', {"FUJITSU"}, "Shock Rate During Write"}, {'M', {"WDC"}, "Thermal Asperity Rate"}},
          28}},
        {206, {"Calibration Time", {{'M', {"FUJITSU"}, "Flying Height"}}}},
        {207, {"Spin Current"}},
        {208, {"Spin Buzzes"}},
        {209, {"Offline Seek Perfomance"}},
        {210, {"Vibration During Write"}},
        {211, {"Vibration During Read"}},
        {212, {"Shock During Write"}},
        {213, {"Ground seek errors/RRO-C ERP cnt"}},
        {214, {"Ground load errors count"}},
        {215, {"Ground SpinUp errors"}},
        {216, {"Unexpected errors count"}},
        {217, {"Unlock/Mis read count"}},
        {220, {"Disk Shift"}},
        {221, {"G-sense error Rate"}},
        {222, {"Loaded Hours"}},
        {223, {"Load Retry Count"}},
        {224, {"Load Friction"}},
        {225, {"Load Cycle Count"}},
        {226, {"Load-in Time"}},
        {227, {"Torque Amplification Count"}},
        {228, {"Power-off Retract Count"}},
        {230, {"GMR head amplitude"}},
        {231, {"Temperature"}},
        {240, {"Heads Flying Hours"}},
        {241, {"Total Host Writes"}},
        {242, {"Total Host Reads"}},
        {250, {"Read Error Retry Rate"}},
        {254, {"G-shock/Free-fall Event Count"}},
    };
    return table;
}

// Solid-state names carry no padding (width 0); two keep one trailing blank.
const TNameTable& SolidStateNames() {
    // Each row has to state width 0, because a row that left it out would take the hard-disk
    // default and be padded to 29. The numbers often mean something else than in the hard-disk
    // table: 200 is a write error rate there and a reserve block count here. Neither table falls
    // back on the other, so 240, known for hard disks, is unknown for a solid-state drive. Row 225
    // lists the same name under both 'M' and 'C', so a match on either one is enough.
    static const TNameTable table = {
        {1, {"Raw Read Error Rate", {}, 0}},
        {2, {"Throughput performance", {}, 0}},
        {3, {"Fake Spin Up Time", {}, 0}},
        {4, {"Fake Start/Stop Count", {}, 0}},
        {5, {"Reallocation Sector Count", {}, 0}},
        {9, {"Power-On Hours Count", {}, 0}},
        {12, {"Device Power Cycle Count", {}, 0}},
        {13, {"Soft read error rate", {}, 0}},
        {100, {"Erase/Program Cycles Count", {{'C', {"SANDFORCE"}, "GBytes Erased"}}, 0}},
        {103, {"Translation Table Rebuild Fault", {}, 0}},
        {113, {"Secure Erase Progress", {}, 0}},
        {130, {"Minimum spares", {}, 0}},
        {160, {"Free-fall Sensor Self Test Result", {}, 0}},
        {168, {nullptr, {{'C', {"PHISON"}, "SATA PHY Errors Count"}}, 0}},
        {170, {"Reserved Blocks Count", {{'C', {"PHISON"}, "Bad Blocks Count"}}, 0}},
        {171, {"Program Fail Count ", {}, 0}},
        {172, {"Erase Fail Count ", {}, 0}},
        {173, {nullptr, {{'C', {"PHISON"}, "Erase Count"}}, 0}},
        {174, {"Unexpected Power Loss Count", {}, 0}},
        {175, {"Program Fail Count (Chip)", {}, 0}},
        {176, {"Erase Fail Count (Chip)", {}, 0}},
        {177, {"Wear Leveling Count", {{'C', {"SANDFORCE"}, "Wear Range Delta"}}, 0}},
        {178, {"Used Rsvd Block Count (Chip)", {}, 0}},
        {179, {"Used Rsvd Block Count Total", {}, 0}},
        {180, {"Unused Rsvd Block Count Total", {}, 0}},
        {181, {"Program Fail Count Total", {}, 0}},
        {182, {"Erase Fail Count Total", {}, 0}},
        {183, {"Runtime Bad Block", {}, 0}},
        {184,
         {nullptr,
          {{'C', {"INTEL", "SAMSUNG"}, "End To End Error Count"},
           {'C', {"CRUCIAL"}, "Error Correction Count"},
           {'C', {"INDILINX"}, "Initial Bad Block Count"}},
          0}},
        {187, {"Reported Uncorrectable Error", {{'M', {"MTRON"}, "Total Erase Count"}}, 0}},
        {188, {"Reported Command Timeouts", {}, 0}},
        {190, {nullptr, {{'C', {"SAMSUNG"}, "Airflow Temperature"}}, 0}},
        {192, {"Unsafe Shutdown Count", {}, 0}},
        {194, {"SSD Temperature or Empty", {}, 0}},
        {195, {"ECC Rate", {{'C', {"INDILINX"}, "Program Failure Block Count"}}, 0}},
        {196, {"Reallocation Event Count", {{'C', {"INDILINX"}, "Erase Failure Block Count"}}, 0}},
        {197, {"Current Pending Errors Count", {{'C', {"INDILINX"}, "Read Failure Block Count"}}, 0}},
        {198, {"Uncorrectable Errors Count", {{'C', {"INDILINX"}, "Total Read Sectors (512 bytes each)"}}, 0}},
        {199,
         {"UltraDMA CRC Errors Count",
          {{'C', {"INDILINX"}, "Total Write Sectors (512 bytes each)"}, {'C', {"SANDFORCE"}, "SATA R-Errors Count"}},
          0}},
        {200, {"Used Reserve Block Count", {{'C', {"INDILINX"}, "Total Read Commands Count"}}, 0}},
        {201,
         {"Program Fail Count",
          {{'C', {"INDILINX"}, "Total Write Commands Count"},
           {'C', {"SAMSUNG"}, "Super Cap Status"},
           {'C', {"SANDFORCE"}, "Uncorrectable Soft Read Errors Rate"}},
          0}},
        {202,
         {kUnknownAttribute,
          {{'C', {"INDILINX"}, "Total Error Bits Count"},
           {'C', {"SAMSUNG"}, "SSD Mode status"},
           {'C', {"CRUCIAL"}, "Persent Life Remaining"}},
          0}},
        {203, {"Wear Leveling Count", {{'C', {"INDILINX"}, "Total Read Sectors with Correction"}}, 0}},
        {204, {"Bad Block Full Flag", {{'C', {"SANDFORCE"}, "Soft ECC Correction Rate"}}, 0}},
        {205, {"Maximum PE Count Specification", {}, 0}},
        {206, {nullptr, {{'C', {"INDILINX"}, "Minimum Erase Count"}, {'C', {"CRUCIAL"}, "Write Error Rate"}}, 0}},
        {207, {"Maximum Erase Count", {}, 0}},
        {208, {"Average Erase Count", {}, 0}},
        {209, {"Remaining Drive Life By Erase Count", {}, 0}},
        {210, {kUnknownAttribute, {{'C', {"CRUCIAL"}, "Successful RAIN Recovery Count"}}, 0}},
        {216, {"Unexpected errors count", {}, 0}},
        {217, {"Unlock/Mis read count", {}, 0}},
        {218, {nullptr, {{'C', {"PHISON"}, "UltraDMA CRC Errors Count"}}, 0}},
        {225,
         {nullptr,
          {{'M', {"INTEL"}, "Host Writes (Incremented by 32MB)"},
           {'C', {"INTEL"}, "Host Writes (Incremented by 32MB)"}},
          0}},
        {229, {nullptr, {{'C', {"JMICRON"}, "Halt System ID and Flash ID"}}, 0}},
        {232,
         {nullptr,
          {{'C', {"INTEL"}, "Available Reserved Space"},
           {'C', {"JMICRON"}, "Firmware Info"},
           {'C', {"XCEED"}, "Remaining Drive Life By Erase Count"},
           {'C', {"PHISON"}, "SSD Life Left"}},
          0}},
        {233,
         {nullptr,
          {{'C', {"INTEL"}, "Media Wearout Indicator (Life Left)"},
           {'C', {"JMICRON"}, "ECC Fail Record"},
           {'C', {"XCEED"}, "Power-On Time in Seconds"},
           {'C', {"PHISON"}, "Lifetime Writes to Flash"}},
          0}},
        {234,
         {nullptr,
          {{'C', {"JMICRON"}, "Average and Max Erase Count"}, {'C', {"XCEED"}, "Uncorrectable ECC Count"}},
          0}},
        {235,
         {nullptr,
          {{'C', {"JMICRON"}, "Good and System Block Count"},
           {'C', {"XCEED"}, "Good Block Rate"},
           {'C', {"SAMSUNG"}, "POR Recovery Count"}},
          0}},
        {241, {"Total Host Writes", {}, 0}},
        {242, {"Total Host Reads", {}, 0}},
        {244, {nullptr, {{'C', {"PHISON"}, "Average Erase Count"}}, 0}},
        {245, {nullptr, {{'C', {"PHISON"}, "Max Erase Count"}}, 0}},
        {246, {nullptr, {{'C', {"CRUCIAL"}, "Total Host Writes"}, {'C', {"PHISON"}, "Total Erase Count"}}, 0}},
        {247, {kUnknownAttribute, {{'C', {"CRUCIAL"}, "Pages Programmed Count (Host)"}}, 0}},
        {248, {kUnknownAttribute, {{'C', {"CRUCIAL"}, "Pages Programmed Count (Background)"}}, 0}},
        {250, {"Read Error Retry Rate", {}, 0}},
        {251, {"Minimum Reserved Blocks Count", {}, 0}},
        {252, {"New Added Bad Blocks Count", {}, 0}},
        {253, {"Abnormal Shutdown Count", {}, 0}},
        {254, {"Total Erase Blocks Count", {}, 0}},
    };
    return table;
}

// The width is a minimum, and blanks go at the end: 11 characters with width 29 get 18 blanks. The
// size test also guards the unsigned subtraction, which would wrap to a huge count for a name
// longer than the width. With width 0 the name comes back as it is, including a trailing blank of
// its own.
std::string Padded(std::string name, size_t width) {
    if (name.size() < width) name.append(width - name.size(), ' ');
    return name;
}

}  // namespace

// For a hard disk, number 200 gives the row's "Write Error Rate" with 13 blanks, or, for the
// vendor its variant lists, "Multi Zone Error Rate" with 8.
std::string AttributeName(uint8_t id, const std::string& modelVendor, const std::string& ssdController, bool isSSD) {
    const TNameTable& table = isSSD ? SolidStateNames() : HardDiskNames();
    const auto row = table.find(id);
    // This text is not padded even for a hard disk, so a caller that lines up columns cannot count
    // on a fixed length.
    if (row == table.end()) return kUnknownAttribute;
    // Variants are tried in the order they stand in the row and the first match ends the search,
    // so where two could match the same drive, the earlier one wins.
    for (const auto& v : row->second.variants) {
        const std::string& against = v.against == 'M' ? modelVendor : ssdController;
        for (const char* value : v.values)
            if (against == value) return Padded(v.name, row->second.width);
    }
    // The null test has to come first: Padded takes a std::string, which must not be made from a
    // null pointer.
    return row->second.name ? Padded(row->second.name, row->second.width) : kUnknownAttribute;
}

}  // namespace kv::reports
