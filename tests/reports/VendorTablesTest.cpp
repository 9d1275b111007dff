// Model vendors, SSD controller signatures and attribute names.
#include "ReportTestSupport.h"
#include "reports/AttributeNames.h"
#include "reports/ModelVendor.h"
#include "reports/SsdController.h"

namespace kv::reports {
namespace {

// Checks three lookups with tables of cases: model text and drive kind to a vendor, the set of
// attribute identifiers in a data sector to a controller, and an identifier with vendor,
// controller and drive kind to a display name. The strings returned by the first two, such as
// "DEFAULT SSD" or "JMICRON", are the same ones the third takes as arguments, so their spelling
// must stay in step. WithIds makes the sectors for the controller checks, and no state passes
// between tests.
TEST(ModelVendor, Rules) {
    struct Case {
        const char* model;
        bool ssd;
        const char* vendor;
    };
    // The drive kind can change the answer for one and the same model: ST320410A gives SEAGATE or
    // SEAGATE SSD, and OCZ-VERTEX2 is known only as an SSD. A model without a rule gives DEFAULT
    // or DEFAULT SSD, and the empty and one-letter models must get there without reading past
    // their end.
    const Case cases[] = {
        {"HDS721010CLA332", false, "HITACHI"},          // prefix rule
        {"Hitachi HTS545050B9A300", false, "HITACHI"},  // name in mixed case, upper-cased first
        {"HUA722010CLA330", false, "HITACHI"},
        {"FUJITSU MHY2120BH", false, "FUJITSU"},
        {"WDC WD5000AAKS-00TMA0", false, "WDC"},
        {"Maxtor 6L250R0", false, "MAXTOR"},
        {"SAMSUNG HD501LJ", false, "SAMSUNG"},
        {"ST320410A", false, "SEAGATE"},
        {"ST320410A", true, "SEAGATE SSD"},
        {"OCZ-VERTEX2", true, "OCZ"},
        {"OCZ-VERTEX2", false, "DEFAULT"},
        {"MSP-SATA7525032", true, "MTRON"},
        {"INTEL SSDSA2CW120G3", true, "INTEL"},
        {"TS64GSSD25S-M", true, "TRANSCEND"},
        {"SAMSUNG MCCOE64G5MPP", true, "SAMSUNG SSD"},
        {"TOSHIBA MK1651GSY", false, "DEFAULT"},
        {"HD", false, "DEFAULT"},  // shorter than three characters: no prefix rule
        {"S", false, "DEFAULT"},
        {"", true, "DEFAULT SSD"},
        {"st3500418as", false, "SEAGATE"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectModelVendor(c.model, c.ssd), c.vendor) << c.model << " ssd " << c.ssd;
}

// Adds one record per identifier in the order given. Value, worst, raw bytes and threshold are the
// same for all, so only the identifiers can tell one case from another.
test::SmartSectors WithIds(std::initializer_list<int> ids) {
    test::SmartSectors s;
    for (int id : ids) s.Add(uint8_t(id), 100, 100, {}, 0);
    return s;
}

TEST(SsdController, Signatures) {
    struct Case {
        const char* what;
        test::SmartSectors sectors;
        const char* controller;
    };
    // A signature has identifiers that must be present and may have some that must be absent, and
    // extra ones outside both sets do no harm. Order matters where signatures overlap: a sector
    // with 9 as well as the JMicron set also satisfies Xceed, so JMicron has to be tried first.
    // Adding 3 rules JMicron out, and the same sector then falls through to Xceed.
    const Case cases[] = {
        {"JMicron", WithIds({12, 229, 232, 233, 234, 235}), "JMICRON"},
        {"JMicron with 3 fails its signature", WithIds({3, 12, 229, 232, 233, 234, 235}), "UNKNOWN"},
        {"JMicron with 3 and 9 falls to Xceed", WithIds({3, 9, 12, 229, 232, 233, 234, 235}), "XCEED"},
        {"Intel", WithIds({3, 4, 5, 9, 12, 192, 225, 232, 233}), "INTEL"},
        {"Indilinx", WithIds({9, 12, 184, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209}),
         "INDILINX"},
        {"Indilinx missing 207",
         WithIds({9, 12, 184, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 208, 209}), "UNKNOWN"},
        {"Samsung, full range", WithIds({9, 12, 175, 176, 177, 178, 179, 180, 181, 182, 183}), "SAMSUNG"},
        {"Samsung, second form", WithIds({9, 12, 177, 179, 181, 182, 183, 190, 235}), "SAMSUNG"},
        {"Xceed", WithIds({9, 232, 233, 234, 235}), "XCEED"},
        {"SandForce", WithIds({1, 5, 9, 12, 171, 172, 174}), "SANDFORCE"},
        {"SandForce with 202 is Marvell", WithIds({1, 5, 9, 12, 170, 171, 172, 173, 174, 202, 206}), "MARVELL"},
        {"Crucial", WithIds({1, 5, 9, 12, 171, 172, 173, 174, 180, 196, 197, 202, 206, 210}), "CRUCIAL"},
        {"Toshiba", WithIds({1, 2, 3, 5, 7, 8, 9, 167, 168, 169, 170, 173, 175}), "TOSHIBA"},
        {"Toshiba with 240 is not", WithIds({1, 2, 3, 5, 7, 8, 9, 167, 168, 169, 170, 173, 175, 240}), "UNKNOWN"},
        {"Phison", WithIds({1, 5, 9, 12, 170, 173, 174, 187, 192, 194, 218, 231, 241, 242}), "PHISON"},
        {"JMF612", WithIds({1, 2, 3, 5, 7, 8, 9, 168, 170, 175, 192, 240}), "JMF612"},
        {"nothing", WithIds({}), "UNKNOWN"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectSsdController(c.sectors.data.data()), c.controller) << c.what;

    // Identifiers after an identifier 0 do not count.
    test::SmartSectors cut = WithIds({12, 229, 232, 233, 1, 234, 235});
    // Byte 2 + 12 * 4 = 50 is the identifier of the fifth record, the 1 in the list. Clearing it
    // cuts off 234 and 235, and the JMicron signature is no longer complete.
    cut.data[2 + 12 * 4] = 0;
    EXPECT_EQ(DetectSsdController(cut.data.data()), "UNKNOWN");
    // The real drives.
    auto intel = test::ReadCapture("INTEL_SSDSA2CW120G3--4PC10302");
    EXPECT_EQ(DetectSsdController(intel["SMDT"].data()), "INTEL");
}

// A name can depend on the model vendor, on the controller or on either: 225 gets its host writes
// name when one of the two says INTEL.
TEST(AttributeName, HardDisksSolidStateAndVendors) {
    struct Case {
        uint8_t id;
        const char* vendor;
        const char* controller;
        bool ssd;
        std::string name;
    };
    // The padding width is part of the expected text and differs between names, 28, 29 or 30
    // characters, so it cannot be applied as one common rule. A name longer than its width is kept
    // whole, as 160 shows. The fallback name carries no padding even on a hard disk, and the
    // limits 0 and 255 must reach it as well as the gap at 14.
    const Case cases[] = {
        {5, "DEFAULT", "UNKNOWN", false, test::Padded("Reallocation Sector Count", 29)},
        {9, "DEFAULT", "UNKNOWN", false, test::Padded("Power-On Hours Count", 30)},
        {205, "DEFAULT", "UNKNOWN", false, test::Padded("Thermal Asperity Errors", 28)},
        {205, "WDC", "UNKNOWN", false, test::Padded("Thermal Asperity Rate", 28)},
        {160, "DEFAULT", "UNKNOWN", false, "Free-fall Sensor Self Test Result"},  // longer than the padding
        {195, "FUJITSU", "UNKNOWN", false, test::Padded("ECC On The Fly Count", 29)},
        {195, "SEAGATE", "UNKNOWN", false, test::Padded("Error Rate", 29)},
        {195, "SEAGATE SSD", "UNKNOWN", true, "ECC Rate"},  // hard-disk variants never reach an SSD
        {203, "WDC", "UNKNOWN", false, test::Padded("Run Out Cancel", 29)},
        {203, "FUJITSU", "UNKNOWN", false, test::Padded("Run Out Cancel", 29)},
        {200, "WDC", "UNKNOWN", false, test::Padded("Multi Zone Error Rate", 29)},
        {3, "DEFAULT SSD", "UNKNOWN", true, "Fake Spin Up Time"},
        {171, "DEFAULT SSD", "UNKNOWN", true, "Program Fail Count "},
        {172, "DEFAULT SSD", "UNKNOWN", true, "Erase Fail Count "},
        {100, "OCZ", "SANDFORCE", true, "GBytes Erased"},
        {168, "DEFAULT SSD", "UNKNOWN", true, "Unknown Attribute"},
        {168, "DEFAULT SSD", "PHISON", true, "SATA PHY Errors Count"},
        {184, "DEFAULT SSD", "SAMSUNG", true, "End To End Error Count"},
        {184, "DEFAULT SSD", "CRUCIAL", true, "Error Correction Count"},
        {187, "MTRON", "UNKNOWN", true, "Total Erase Count"},
        {202, "DEFAULT SSD", "CRUCIAL", true, "Persent Life Remaining"},
        {225, "INTEL", "UNKNOWN", true, "Host Writes (Incremented by 32MB)"},
        {225, "DEFAULT SSD", "INTEL", true, "Host Writes (Incremented by 32MB)"},
        {225, "DEFAULT SSD", "UNKNOWN", true, "Unknown Attribute"},
        {225, "DEFAULT", "UNKNOWN", false, test::Padded("Load Cycle Count", 29)},
        {233, "DEFAULT SSD", "XCEED", true, "Power-On Time in Seconds"},
        {246, "DEFAULT SSD", "PHISON", true, "Total Erase Count"},
        {0, "DEFAULT", "UNKNOWN", false, "Unknown Attribute"},
        {255, "DEFAULT", "UNKNOWN", false, "Unknown Attribute"},
        {0, "DEFAULT SSD", "UNKNOWN", true, "Unknown Attribute"},
        {255, "DEFAULT SSD", "UNKNOWN", true, "Unknown Attribute"},
        {14, "DEFAULT", "UNKNOWN", false, "Unknown Attribute"},
    };
    // The identifier is cast to int for the failure message, because a uint8_t would be printed as
    // a character.
    for (const auto& c : cases)
        EXPECT_EQ(AttributeName(c.id, c.vendor, c.controller, c.ssd), c.name)
            << int(c.id) << " " << c.vendor << " " << c.controller;
}

}  // namespace
}  // namespace kv::reports
