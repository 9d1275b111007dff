/*
 * Names the controller by comparing the set of attribute identifiers in the SMART data with a
 * fixed table of signatures. Only the presence of an identifier counts, not its value or position.
 * The table is searched from the top and the first fit wins, so its order is part of the result.
 */
#include "reports/SsdController.h"

#include <bitset>
#include <initializer_list>
#include <vector>

#include "disk/SmartSector.h"

namespace kv::reports {

namespace {

struct TSignature {
    const char* controller;
    std::vector<uint8_t> required;
    std::vector<uint8_t> excluded;
};

// The range includes both ends, and a rangeFirst of 0 means no range: {9, 12} with 175 to 183
// gives 11 identifiers. The int counter lets a range end at 255 without wrapping.
std::vector<uint8_t> Ids(std::initializer_list<uint8_t> single, uint8_t rangeFirst = 0, uint8_t rangeLast = 0) {
    std::vector<uint8_t> ids(single);
    if (rangeFirst)
        for (int id = rangeFirst; id <= rangeLast; ++id) ids.push_back(uint8_t(id));
    return ids;
}

// Tried in this order; the first whose required identifiers are all there and
// whose excluded ones are all missing names the controller.
const std::vector<TSignature>& Signatures() {
    // Some signatures overlap, so order and exclusions matter. A drive with all the MARVELL
    // identifiers also has those SANDFORCE requires, and only the excluded 202 and 206 send it on.
    static const std::vector<TSignature> table = {
        {"JMICRON", Ids({12, 229, 232, 233, 234, 235}), Ids({3, 4})},
        {"INTEL", Ids({3, 4, 5, 9, 12, 192, 225, 232, 233}), {}},
        {"INDILINX", Ids({9, 12, 184}, 195, 209), {}},
        {"SAMSUNG", Ids({9, 12}, 175, 183), {}},
        {"SAMSUNG", Ids({9, 12, 177, 179, 181, 182, 183, 190, 235}), {}},
        {"XCEED", Ids({9, 232, 233, 234, 235}), {}},
        {"SANDFORCE", Ids({1, 5, 9, 12, 171, 172, 174}), Ids({3, 4, 202, 206})},
        {"MARVELL", Ids({1, 5, 9, 12, 170, 171, 172, 173, 174, 202, 206}), Ids({3, 4})},
        {"CRUCIAL", Ids({1, 5, 9, 12, 171, 172, 173, 174, 180, 196, 197, 202, 206, 210}), Ids({3, 4})},
        {"TOSHIBA", Ids({1, 2, 3, 5, 7, 8, 9, 167, 168, 169, 170, 173, 175}), Ids({240})},
        {"PHISON", Ids({1, 5, 9, 12, 170, 173, 174, 187, 192, 194, 218, 231, 241, 242}), Ids({3, 4})},
        {"JMF612", Ids({1, 2, 3, 5, 7, 8, 9, 168, 170, 175, 192, 240}), {}},
    };
    return table;
}

constexpr const char* kUnknown = "UNKNOWN";

}  // namespace

std::string DetectSsdController(const uint8_t* smartData) {
    std::bitset<256> present;
    const size_t count = smart::AttributeCount(smartData);
    // A repeated identifier just sets the same bit again.
    for (size_t i = 0; i < count; ++i) present.set(smart::RecordAt(smartData, i).Id());
    for (const auto& s : Signatures()) {
        bool fits = true;
        for (uint8_t id : s.required) fits = fits && present.test(id);
        for (uint8_t id : s.excluded) fits = fits && !present.test(id);
        if (fits) return s.controller;
    }
    return kUnknown;
}

}  // namespace kv::reports
