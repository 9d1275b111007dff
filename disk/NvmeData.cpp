/*
 * Decodes raw NVMe identify and log buffers into plain structs and words a few of their codes. The
 * parsers read fixed byte offsets through Little, Text and Counter, and share no state. They take
 * a bare pointer and check no length, so the caller must supply the full structure. Only the
 * namespace parser can reject its input; the others copy what the bytes say.
 */
#include "disk/NvmeData.h"

#include <algorithm>

namespace kv::nvme {

namespace {

// Builds the value byte by byte, lowest first, so neither host byte order nor alignment matters:
// bytes 02 01 give 0x0102, or 258. At most 8 bytes fit, as a longer field would shift past 64
// bits.
uint64_t Little(const uint8_t* p, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// ASCII fields padded with spaces.
std::string Text(const uint8_t* p, size_t bytes) {
    std::string s(reinterpret_cast<const char*>(p), bytes);
    const auto first = s.find_first_not_of(" \t");
    // A field of only spaces and tabs gives an empty string. At the end, zero bytes and other
    // control characters are trimmed as well.
    if (first == std::string::npos) return {};
    s.erase(0, first);
    while (!s.empty() && (static_cast<unsigned char>(s.back()) <= 32)) s.pop_back();
    return s;
}

TCounter Counter(const uint8_t* p) { return {Little(p, 8), Little(p + 8, 8)}; }

}  // namespace

std::string TCounter::Decimal() const {
    // Long division of the 128-bit value by ten, 32 bits at a time.
    uint32_t parts[4] = {static_cast<uint32_t>(high >> 32), static_cast<uint32_t>(high),
                         static_cast<uint32_t>(low >> 32), static_cast<uint32_t>(low)};
    std::string digits;
    // Each pass divides the whole number by ten and yields its lowest digit: 123 gives 3, then 2,
    // then 1, hence the reversal below.
    while (std::any_of(std::begin(parts), std::end(parts), [](uint32_t p) { return p != 0; })) {
        uint64_t rest = 0;
        for (auto& p : parts) {
            // The remainder is at most 9, so this fits in 64 bits and the quotient fits back into
            // 32.
            const uint64_t cur = (rest << 32) | p;
            p = static_cast<uint32_t>(cur / 10);
            rest = cur % 10;
        }
        digits.push_back(static_cast<char>('0' + rest));
    }
    // Zero never enters the loop, so it needs its own text.
    if (digits.empty()) return "0";
    std::reverse(digits.begin(), digits.end());
    return digits;
}

TControllerIdentity ParseControllerIdentity(const uint8_t* d) {
    TControllerIdentity c;
    c.serial = Text(d + 4, 20);
    c.model = Text(d + 24, 40);
    c.firmware = Text(d + 64, 8);
    c.selfTest = (Little(d + 256, 2) & 0x10) != 0;
    c.warningTemperatureK = static_cast<uint16_t>(Little(d + 266, 2));
    c.criticalTemperatureK = static_cast<uint16_t>(Little(d + 268, 2));
    c.extendedTestMinutes = static_cast<uint16_t>(Little(d + 316, 2));
    c.sanitize = (Little(d + 328, 4) & 0x7) != 0;  // crypto erase, block erase, overwrite
    c.namespaces = static_cast<uint32_t>(Little(d + 516, 4));
    c.volatileWriteCache = (d[525] & 0x01) != 0;
    return c;
}

std::optional<TNamespaceIdentity> ParseNamespaceIdentity(const uint8_t* d) {
    TNamespaceIdentity n;
    n.sectors = Little(d, 8);
    const uint8_t flbas = d[26];
    // Bits 0-3 the format index; bits 5-6 its high part when more than 16 formats exist.
    n.formatIndex = static_cast<uint8_t>((flbas & 0x0F) | (d[25] >= 16 ? ((flbas >> 5) & 0x03) << 4 : 0));
    // d[25] holds the number of formats minus one, so an index equal to it is still valid.
    if (n.formatIndex > d[25] || n.formatIndex >= 64) return std::nullopt;
    const uint8_t lbads = d[128 + 4 * n.formatIndex + 2];
    // Accepts blocks of 512 (2^9) to 65536 (2^16) bytes; checking first also keeps the shift below
    // in range.
    if (lbads < 9 || lbads > 16 || n.sectors == 0) return std::nullopt;
    n.sectorBytes = 1u << lbads;
    // Byte offsets are signed 64-bit numbers: a namespace past them is no size the program can use.
    if (n.sectors > uint64_t(INT64_MAX) / n.sectorBytes) return std::nullopt;
    return n;
}

std::vector<std::string> CriticalWarningNames(uint8_t bits) {
    static const char* const kNames[] = {
        "available spare below threshold",
        "temperature outside its thresholds",
        "reliability degraded by media or internal errors",
        "media in read-only mode",
        "volatile memory backup failed",
        "persistent memory region read-only",
    };
    std::vector<std::string> names;
    // The array index is the bit number, so the names must stay in bit order. 0x05 gives the first
    // and third names; bits 6 and 7 have no name and are ignored.
    for (size_t bit = 0; bit < std::size(kNames); ++bit)
        if (bits & (1u << bit)) names.emplace_back(kNames[bit]);
    return names;
}

THealthLog ParseHealthLog(const uint8_t* d) {
    THealthLog h;
    h.criticalWarning = d[0];
    h.compositeKelvin = static_cast<uint16_t>(Little(d + 1, 2));
    h.availableSpare = d[3];
    h.availableSpareThreshold = d[4];
    h.percentageUsed = d[5];
    h.dataUnitsRead = Counter(d + 32);
    h.dataUnitsWritten = Counter(d + 48);
    h.hostReadCommands = Counter(d + 64);
    h.hostWriteCommands = Counter(d + 80);
    h.controllerBusyMinutes = Counter(d + 96);
    h.powerCycles = Counter(d + 112);
    h.powerOnHours = Counter(d + 128);
    h.unsafeShutdowns = Counter(d + 144);
    h.mediaErrors = Counter(d + 160);
    h.errorLogEntries = Counter(d + 176);
    h.warningTemperatureMinutes = static_cast<uint32_t>(Little(d + 192, 4));
    h.criticalTemperatureMinutes = static_cast<uint32_t>(Little(d + 196, 4));
    // The sensors are consecutive 16-bit values, so the last of the eight starts at byte 214.
    for (size_t i = 0; i < h.sensorKelvin.size(); ++i)
        h.sensorKelvin[i] = static_cast<uint16_t>(Little(d + 200 + 2 * i, 2));
    return h;
}

TSelfTestLog ParseSelfTestLog(const uint8_t* d) {
    TSelfTestLog l;
    l.currentOperation = d[0] & 0x0F;
    l.percentDone = d[1] & 0x7F;
    // The low half is the outcome and the high half the test: 0x21 is an extended test with result
    // 1.
    const uint8_t status = d[4];  // the newest of the twenty results
    l.resultCode = status & 0x0F;
    l.resultTest = status >> 4;
    // 0x0F marks an unused entry, so check hasResult before using the two result fields.
    l.hasResult = l.resultCode != 0x0F;
    return l;
}

std::string SelfTestResultText(uint8_t code) {
    switch (code) {
        case 0x0: return "Completed without error";
        case 0x1: return "Aborted by a Device Self-test command";
        case 0x2: return "Aborted by a controller reset";
        case 0x3: return "Aborted by a namespace removal";
        case 0x4: return "Aborted by a Format NVM command";
        case 0x5: return "A fatal error or unknown test error";
        case 0x6: return "Completed with a segment that failed (segment unknown)";
        case 0x7: return "Completed with one or more failed segments";
        case 0x8: return "Aborted for an unknown reason";
        case 0x9: return "Aborted by a sanitize operation";
        // Also covers 0x0F, the unused entry.
        default: return "Unknown result";
    }
}

}  // namespace kv::nvme
