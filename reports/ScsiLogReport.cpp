/*
 * Turns the parameters of parsed log pages into Property rows with a description, a value and
 * sometimes a warning image. AddLogPageParameters works out a numeric text and a description for
 * each parameter, then picks the branch that fits its page, parameter and length. Most parameters
 * give one row, while the informational exceptions and the Hitachi log spread one value over
 * several. ScsiLogTemperature later searches these rows by their text, so the number format and
 * the place of the temperature are relied on outside this code.
 */
#include "reports/ScsiLogReport.h"

#include <array>
#include <cstdio>

#include "reports/SmartReport.h"

namespace kv::reports {

namespace {

constexpr size_t kDescriptionWidth = 47;
constexpr const char* kHitachi = "HITACHI";
// Stands in for a value too long to show as a number. Later code compares against it before
// treating the text as digits.
constexpr const char* kHexData = "*****Hex Data*****";
constexpr unsigned kWarmAbove = 50;
constexpr unsigned kHotAbove = 60;

enum : uint8_t {
    kBufferOverRun = 1,
    kWriteErrors = 2,
    kReadErrors = 3,
    kVerifyErrors = 5,
    kNonMediumErrors = 6,
    kLastErrorEvents = 7,
    kDeferredErrors = 11,
    kTemperature = 13,
    kStartStopCycles = 14,
    kApplicationClient = 15,
    kSelfTestResults = 16,
    kBackgroundScan = 21,
    kProtocolPort = 24,
    kPerformance = 48,
    kVendorCache = 55,
    kVendorPowerOn = 62,
    kInformationalExceptions = 47,
};

std::string Padded(std::string s, size_t width = kDescriptionWidth) {
    // Longer text is kept whole: "I/O commands with size smaller than segment size" has 48
    // characters and passes the default width of 47 uncut.
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// At least three digits with leading zeros, so page 13 becomes "013".
std::string D3(unsigned v) {
    char s[16];
    std::snprintf(s, sizeof s, "%.3u", v);
    return s;
}

// Most significant byte first: 01 02 gives 1 * 256 + 2 = 258. The caller must make sure that the
// range lies within v, and with more than eight bytes the top ones would be shifted out.
uint64_t Number(const std::vector<uint8_t>& v, size_t first, size_t length) {
    uint64_t n = 0;
    for (size_t i = first; i < first + length; ++i) n = n << 8 | v[i];
    return n;
}

// The value in decimal while it has at most three significant bytes, else a mark.
std::string NumericText(const std::vector<uint8_t>& value) {
    // Leading zero bytes do not count towards the limit: 00 00 01 2C leaves two bytes and reads
    // "300", while 01 00 00 00 has four and gets the mark. An empty or all-zero value leaves none
    // and reads "0".
    size_t first = 0;
    while (first < value.size() && value[first] == 0) ++first;
    if (value.size() - first > 3) return kHexData;
    return std::to_string(Number(value, first, value.size() - first));
}

std::string Celsius(uint64_t v) { return std::to_string(v) + "C"; }

const char* TemperatureImage(uint64_t celsius) {
    // Both limits are exclusive: 50 gives no image, 51 to 60 yellow, and 61 or more red.
    return celsius > kHotAbove ? kRed : celsius > kWarmAbove ? kYellow : nullptr;
}

void Row(TReportElement& smart, uint8_t page, uint8_t parameter, const std::string& description,
         const std::string& value, const char* image = nullptr) {
    TReportElement& row = smart.Add("Property");
    row.Set("Page", D3(page));
    row.Set("Param", D3(parameter));
    row.Set("Description", description);
    row.Set("Value", value);
    // The attribute is left out altogether when there is no image.
    if (image) row.Set("Image", image);
}

// The outer order is write, read, verify, as LogParameterDescription picks its table index; the
// inner index is the parameter code, 0 to 6.
const std::array<const char*, 7> kErrorCounterNames[] = {
    {"Write errors recovered without delay", "Count of LBAs with write fault errors",
     "Count of LBAs with ID type write errors", "Total write errors recovered",
     "Times recovery invoked for write errors", "Total bytes written", "Count of LBAs with hard write errors"},
    {"Read errors recovered without delay", "Count of LBAs with ECC detected read errors",
     "Count of LBAs with ID type read errors", "Total read errors recovered", "Times recovery invoked for read errors",
     "Total bytes read", "Count of LBAs with hard read errors"},
    {"Verify errors recovered without delay", "Count of LBAs with ECC detected verify errors",
     "Count of LBAs with ID type verify errors", "Total verify errors recovered",
     "Times recovery invoked for verify errors", "Total bytes verifyed", "Count of LBAs with hard verify errors"},
};

// Counters whose non-zero value is a warning: LBAs with errors of any kind.
bool ErrorCounterWarns(uint8_t parameter) { return parameter == 1 || parameter == 2 || parameter == 6; }

// Page 47, parameter 0: sense code, qualifier, the latest temperature and the trip point.
void AddInformationalExceptions(TReportElement& smart, const std::vector<uint8_t>& v) {
    const char* names[] = {"SMART Sense Code Byte", "SMART Sense Qualifier", "Most Recent Temperature Reading",
                           "Vendor HDA Temperature Trip Point"};
    // A drive without the vendor's trip point byte gets the rows its value holds.
    for (size_t i = 0; i < 4 && i < v.size(); ++i) {
        // The first two bytes are plain numbers and the next two temperatures. Only the latest
        // reading can get an image, as the trip point is a limit and not a measurement.
        const bool temperature = i >= 2;
        Row(smart, kInformationalExceptions, 0, Padded(names[i]), temperature ? Celsius(v[i]) : std::to_string(v[i]),
            i == 2 ? TemperatureImage(v[i]) : nullptr);
    }
}

// The highest byte AddHitachiPfaLog reads is 23, and it does no length check of its own, so the
// caller must compare against this first.
constexpr size_t kPfaLogLength = 24;

// Splits one value into five rows: bytes 0 to 3 are the hours, 4 to 11 the bytes read, 12 to 19
// the bytes written, 20 the temperature and 23 the count. The two long counters go through Number
// directly, since NumericText would replace anything above three significant bytes with the mark.
void AddHitachiPfaLog(TReportElement& smart, const std::vector<uint8_t>& v) {
    Row(smart, kVendorCache, 0, Padded("Power On Hours", 40), std::to_string(Number(v, 0, 4)));
    Row(smart, kVendorCache, 0, Padded("Total Bytes Read", 42), std::to_string(Number(v, 4, 8)));
    Row(smart, kVendorCache, 0, Padded("Total Bytes Written", 45), std::to_string(Number(v, 12, 8)));
    Row(smart, kVendorCache, 0, Padded("Max Drive Temperature", 35), Celsius(v[20]));
    Row(smart, kVendorCache, 0, "Number of PFA Occurances", std::to_string(v[23]), v[23] != 0 ? kYellow : nullptr);
}

constexpr size_t kDateLength = 6;

// Year and week as four and two characters.
std::string DateText(const std::vector<uint8_t>& v) {
    // The characters "201907" become "2019 Year 07 Week". The value must hold at least kDateLength
    // bytes; further ones are ignored.
    return std::string(v.begin(), v.begin() + 4) + " Year " + std::string(v.begin() + 4, v.begin() + 6) + " Week";
}

}  // namespace

// Pages that tell their parameters apart leave the switch for a code they do not list and end at
// "Unknown", which is not padded. Other pages give one text for every parameter.
std::string LogParameterDescription(uint8_t pageByte, uint8_t parameter, const std::string& vendor) {
    switch (pageByte) {
        case kWriteErrors:
        case kReadErrors:
        case kVerifyErrors:
            // The name tables hold seven entries, so a higher code must not reach them.
            if (parameter <= 6) {
                const size_t table = pageByte == kWriteErrors ? 0 : pageByte == kReadErrors ? 1 : 2;
                return Padded(kErrorCounterNames[table][parameter]);
            }
            break;
        case kNonMediumErrors:
            if (parameter == 0) return Padded("Seek hardware or other hardware errors");
            break;
        case kLastErrorEvents: return Padded("Last Error Events");
        case kDeferredErrors: return Padded("Last Deferred Errors or Asynchronous Events");
        case kTemperature:
            if (parameter <= 1) return Padded(parameter == 0 ? "Current temperature" : "Reference temperature");
            break;
        case kStartStopCycles: {
            const char* names[] = {"Date of manufacture", "Accounting Date",
                                   "Specified cycle count over device lifetime", "Accumulated start-stop cycles"};
            // Codes start at 1 here, so parameter 1 takes the first name.
            if (parameter >= 1 && parameter <= 4) return Padded(names[parameter - 1]);
            break;
        }
        case kApplicationClient: return Padded("Application client log page");
        case kSelfTestResults: return Padded("Self-test results page");
        case kBackgroundScan: return Padded("Background medium scan operations");
        case kProtocolPort: return Padded("Protocol specific port log");
        case kPerformance: return Padded("Performance counters");
        case kVendorCache: {
            // For this vendor the page has a different meaning, so the vendor is checked before
            // the general names.
            if (vendor == kHitachi) return Padded("PFA Log", 29);
            const char* names[] = {"Blocks sent to initiator", "Blocks received from initiator",
                                   "Blocks read from cache and sent to initiator",
                                   "I/O commands with size smaller than segment size",
                                   "I/O commands with size larger than segment size"};
            if (parameter <= 4) return Padded(names[parameter]);
            break;
        }
        case kVendorPowerOn:
            if (parameter == 0) return Padded("Power on time");
            if (parameter == 8) return Padded("Remaining minutes until next internal test");
            break;
        default: break;
    }
    return "Unknown";
}

void AddLogPageParameters(TReportElement& smart, const scsi::TLogPage& page, const std::string& vendor) {
    const uint8_t p = page.pageByte;
    for (const scsi::TLogParameter& parameter : page.parameters) {
        // Only the low byte of the code is kept, for both the choice of branch and the Param
        // attribute: code 0x0102 is handled as 2.
        const uint8_t c = parameter.code & 0xFF;
        const std::vector<uint8_t>& v = parameter.value;
        const std::string numeric = NumericText(v);
        const std::string description = LogParameterDescription(p, c, vendor);
        if (p == kBufferOverRun) {
            // The lowest bit alone decides: codes 1 and 3 are over-runs, 0 and 2 under-runs.
            Row(smart, p, c, Padded((c & 1) ? "Buffer over-run" : "Buffer under-run"), numeric);
        } else if (p == kTemperature && c <= 1) {
            // stoull would throw on the mark, so such a value counts as 0 degrees and gets no
            // image. A value of 00 37 reads "55", is shown as "55C" and is marked yellow.
            const uint64_t celsius = numeric == kHexData ? 0 : std::stoull(numeric);
            Row(smart, p, c, description, numeric + "C", c == 0 ? TemperatureImage(celsius) : nullptr);
        } else if (p == kInformationalExceptions && c == 0) {
            AddInformationalExceptions(smart, v);
        } else if (p == kStartStopCycles && (c == 1 || c == 2) && v.size() >= kDateLength) {
            // A date value shorter than six bytes does not enter this branch and ends in the last
            // one as a plain number.
            Row(smart, p, c, description, DateText(v));
        } else if (p == kWriteErrors || p == kReadErrors || p == kVerifyErrors) {
            // Comparing the text with "0" also catches the mark, which stands for a counter of
            // more than three significant bytes and so is not zero.
            Row(smart, p, c, description, numeric, ErrorCounterWarns(c) && numeric != "0" ? kYellow : nullptr);
        } else if (p == kVendorCache && c == 0 && vendor == kHitachi && v.size() >= kPfaLogLength) {
            // A shorter Hitachi value falls through to the last branch and gives a single "PFA
            // Log" row.
            AddHitachiPfaLog(smart, v);
        } else {
            Row(smart, p, c, description, numeric);
        }
    }
}

}  // namespace kv::reports
