/*
 * Derives a maker name from a drive's model string by trying ordered rule tables against an
 * upper-case copy. DetectModelVendor takes the first rule that holds in the hard-disk table and,
 * for solid-state drives, also consults the solid-state table, whose answer wins. A model that no
 * rule matches still gets a value built from kDefault.
 */
#include "reports/ModelVendor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kv::reports {

namespace {

enum class TMatch { Contains, Prefix };

struct TVendorRule {
    TMatch match;
    const char* text;    // compared with the upper-case model
    const char* vendor;  // the whole vendor value when the rule holds
};

// Hard-disk makers, first match wins; the value stays "DEFAULT" when none holds.
constexpr std::array kMakerRules = {
    TVendorRule{TMatch::Contains, "HITACHI", "HITACHI"}, TVendorRule{TMatch::Prefix, "HDE", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HDT", "HITACHI"},       TVendorRule{TMatch::Prefix, "HDS", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HDP", "HITACHI"},       TVendorRule{TMatch::Prefix, "HTS", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HTE", "HITACHI"},       TVendorRule{TMatch::Prefix, "HCT", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HCP", "HITACHI"},       TVendorRule{TMatch::Prefix, "HCS", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HCC", "HITACHI"},       TVendorRule{TMatch::Prefix, "HEN", "HITACHI"},
    TVendorRule{TMatch::Prefix, "HEJ", "HITACHI"},       TVendorRule{TMatch::Prefix, "HUA", "HITACHI"},
    TVendorRule{TMatch::Contains, "FUJITSU", "FUJITSU"}, TVendorRule{TMatch::Contains, "WDC", "WDC"},
    TVendorRule{TMatch::Contains, "MAXTOR", "MAXTOR"},   TVendorRule{TMatch::Contains, "SAMSUNG", "SAMSUNG"},
    TVendorRule{TMatch::Prefix, "ST", "SEAGATE"},
};

// Solid-state makers, tried after " SSD" is appended; the first that holds replaces the value.
constexpr std::array kSolidStateRules = {
    TVendorRule{TMatch::Prefix, "OCZ", "OCZ"},       TVendorRule{TMatch::Prefix, "MSD", "MTRON"},
    TVendorRule{TMatch::Prefix, "MSP", "MTRON"},     TVendorRule{TMatch::Prefix, "MSX", "MTRON"},
    TVendorRule{TMatch::Contains, "INTEL", "INTEL"}, TVendorRule{TMatch::Prefix, "TS", "TRANSCEND"},
};

constexpr const char* kDefault = "DEFAULT";

// The comparison is by exact letters, so rule texts have to be upper case like the model passed
// in. A prefix has to begin at the first character; a leading space in the model defeats it.
bool Holds(const TVendorRule& rule, std::string_view model) {
    return rule.match == TMatch::Contains ? model.find(rule.text) != std::string_view::npos
                                          : model.substr(0, std::string_view(rule.text).size()) == rule.text &&
                                                model.size() >= std::string_view(rule.text).size();
}

// Table order decides when several rules hold. Null means that none did, so a rule's own vendor
// may not be null.
template <typename Rules>
const char* FirstVendor(const Rules& rules, std::string_view model) {
    for (const auto& rule : rules)
        if (Holds(rule, model)) return rule.vendor;
    return nullptr;
}

}  // namespace

std::string DetectModelVendor(const std::string& model, bool isSSD) {
    std::string upper = model;
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF, which a signed char could yield.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const char* maker = FirstVendor(kMakerRules, upper);
    std::string vendor = maker ? maker : kDefault;
    if (!isSSD) return vendor;
    // For solid-state drives "INTEL X" gives "INTEL", "Samsung X" gives "SAMSUNG SSD" and an
    // unmatched model gives "DEFAULT SSD".
    if (const char* solidState = FirstVendor(kSolidStateRules, upper)) return solidState;
    return vendor + " SSD";
}

}  // namespace kv::reports
