/*
 * Emulates an ATA drive as three 512-byte sectors (identity, SMART data, SMART thresholds) plus a
 * few flags. The constructor fills the sectors from a capture file or with made-up values, then
 * applies the overrides and failure rules from the configuration; problems are kept as text in
 * error_ instead of being thrown. Execute takes the mutex, checks the failure rules and dispatches
 * on the command register. State changes are written back into the sectors, so a later IDENTIFY or
 * SMART READ DATA reports them, and checksums are renewed after such writes.
 */
#include "platform/sim/SimAtaDrive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/FileText.h"

namespace kv::platform::sim {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kStatusReady = 0x50;  // DRDY | DSC
constexpr uint8_t kStatusError = 0x01;
constexpr uint8_t kErrorAbort = 0x04;

// The default stands in for a missing key alone; a key present with empty text returns that empty
// text.
std::string Get(const SimDiskConfig& c, const char* key, const std::string& def = {}) {
    const auto it = c.values.find(key);
    return it == c.values.end() ? def : it->second;
}

// Spaces and control characters are removed inside an item too, so "217 : 1, ,82:0" gives "217:1"
// and "82:0"; the blank item is dropped.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char ch) { return ch <= 32; }), item.end());
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is 8. Trailing text makes the
// result false, yet value has already been overwritten by then; empty text leaves it untouched.
// Range checks are up to the caller.
bool ParseNumber(const std::string& text, unsigned long& value, int base = 0) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, base);
    return end && *end == 0;
}

// Words are stored low byte first: word 60 occupies bytes 120 (low) and 121 (high). GetWord reads
// them back in the same order.
void PutWord(SimAtaDrive::Sector& s, int word, uint16_t v) {
    s[size_t(2 * word)] = uint8_t(v & 0xFF);
    s[size_t(2 * word + 1)] = uint8_t(v >> 8);
}

uint16_t GetWord(const SimAtaDrive::Sector& s, int word) {
    return uint16_t(s[size_t(2 * word)] | s[size_t(2 * word + 1)] << 8);
}

// ATA strings: space padded, the first character of each pair in the high byte.
void PutString(SimAtaDrive::Sector& s, int firstWord, int words, const std::string& text) {
    // i ^ 1 swaps the two bytes of a word: for "AB" the 'A' lands at offset 1 and the 'B' at
    // offset 0. Text longer than 2 * words characters is cut.
    for (int i = 0; i < 2 * words; ++i) {
        const char ch = i < int(text.size()) ? text[size_t(i)] : ' ';
        s[size_t(2 * firstWord + (i ^ 1))] = static_cast<uint8_t>(ch);
    }
}

// Byte 511 makes the sector sum to 0 (identity: with signature 0xA5 in byte 510).
void FixChecksum(SimAtaDrive::Sector& s) {
    // Byte 511 stays out of the sum, so the function can be run again on a sector that already has
    // a checksum. A sum of 0x30 stores 0xD0, and together they make 0x100, which is 0 in a byte.
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; ++i) sum = uint8_t(sum + s[i]);
    s[511] = uint8_t(-sum);
}

// Sections of a captured drive: 4-byte tag, 4-byte big-endian length, data.
bool LoadCapture(const std::string& path, SimAtaDrive::Sector& id, SimAtaDrive::Sector& data,
                 SimAtaDrive::Sector& thresholds) {
    const auto file = ReadWholeFile(path);
    if (!file) return false;
    const std::vector<uint8_t> bytes(file->begin(), file->end());
    bool haveId = false;
    // Fewer than 8 bytes left over cannot hold a section header and are ignored.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const std::string tag(bytes.begin() + long(at), bytes.begin() + long(at + 4));
        const size_t length =
            size_t(bytes[at + 4]) << 24 | size_t(bytes[at + 5]) << 16 | size_t(bytes[at + 6]) << 8 | bytes[at + 7];
        at += 8;
        // A section that claims more bytes than remain rejects the file, though sectors copied
        // from earlier sections stay filled.
        if (at + length > bytes.size()) return false;
        SimAtaDrive::Sector* target = tag == "IDFY"   ? &id
                                      : tag == "SMDT" ? &data
                                      : tag == "SMTH" ? &thresholds
                                                      : nullptr;
        // Unknown tags and sections of another size are stepped over, not treated as errors.
        if (target && length == SimAtaDrive::kSector) {
            std::copy_n(bytes.begin() + long(at), SimAtaDrive::kSector, target->begin());
            haveId |= target == &id;
        }
        at += length;
    }
    // The identity section alone is required; without the SMART sections those sectors keep what
    // the caller had in them.
    return haveId;
}

// A plausible drive for descriptions without captured data.
void MakeUpDrive(const SimDiskConfig& c, uint64_t sectors, SimAtaDrive::Sector& id, SimAtaDrive::Sector& data,
                 SimAtaDrive::Sector& thresholds) {
    PutWord(id, 0, 0x0040);
    PutString(id, 10, 10, Get(c, "serial", "SIM" + c.section));
    PutString(id, 23, 4, Get(c, "firmware", "1.00"));
    PutString(id, 27, 20, Get(c, "model", "KELVORA SIMULATED DRIVE"));
    PutWord(id, 49, 0x0200);  // LBA
    // Words 60-61 have room for a 28-bit count, so larger drives are capped there and give the
    // full count in words 100-103. With 0x10000000 sectors, word 60 is 0xFFFF and word 61 is
    // 0x0FFF, while word 101 is 0x1000.
    const uint64_t lba28 = std::min<uint64_t>(sectors, 0x0FFFFFFF);
    PutWord(id, 60, uint16_t(lba28 & 0xFFFF));
    PutWord(id, 61, uint16_t(lba28 >> 16));
    PutWord(id, 80, 0x00FE);
    PutWord(id, 82, 0x746B);  // SMART, power management, ...
    PutWord(id, 83, 0x7F09);  // APM, AAM, 48-bit
    PutWord(id, 84, 0x4003);
    PutWord(id, 85, 0x7469);
    PutWord(id, 86, 0x3E01);
    PutWord(id, 87, 0x4003);
    PutWord(id, 94, 0x80FE);
    for (int w = 0; w < 4; ++w) PutWord(id, 100 + w, uint16_t(sectors >> (16 * w)));
    unsigned long rpm = 7200;
    ParseNumber(Get(c, "rpm", "7200"), rpm);
    PutWord(id, 217, uint16_t(rpm));
    // The signature marks the identity as checksummed. The sum itself is left to the constructor,
    // which may still replace words.
    id[510] = 0xA5;

    PutWord(data, 0, 0x0010);
    struct Attr {
        uint8_t id, value, worst, threshold;
        uint32_t raw;
    };
    unsigned long temperature = 35;
    ParseNumber(Get(c, "temperature", "35"), temperature);
    const Attr attrs[] = {{1, 100, 100, 6, 0},
                          {5, 100, 100, 36, 0},
                          {9, 98, 98, 0, 1234},
                          {12, 100, 100, 20, 42},
                          {194, uint8_t(temperature), 45, 0, uint32_t(temperature)},
                          {197, 100, 100, 0, 0}};
    for (size_t i = 0; i < std::size(attrs); ++i) {
        // Entries are 12 bytes long after a 2-byte header, so the sixth (i = 5) starts at byte 62.
        // The threshold entry uses the same slot and id as its attribute.
        uint8_t* a = data.data() + 2 + 12 * i;
        a[0] = attrs[i].id;
        a[1] = 0x32;
        a[3] = attrs[i].value;
        a[4] = attrs[i].worst;
        // The raw value goes in low byte first: 1234 (0x04D2) becomes D2 04 00 00.
        for (int b = 0; b < 4; ++b) a[5 + b] = uint8_t(attrs[i].raw >> (8 * b));
        uint8_t* t = thresholds.data() + 2 + 12 * i;
        t[0] = attrs[i].id;
        t[1] = attrs[i].threshold;
    }
    // The default 0x7B has bits 0, 4 and 5 set, so StartSelfTest accepts subcommands 1 to 3.
    unsigned long capability = 0x7B;
    ParseNumber(Get(c, "offline_capability", "0x7B"), capability);
    data[362] = 0x82;
    data[364] = 0x58;
    data[367] = uint8_t(capability);
    data[368] = 0x03;
    data[370] = 0x01;
    data[372] = 2;
    data[373] = 60;
    data[374] = 5;
    PutWord(thresholds, 0, 0x0010);
    // Must follow the last write to either sector, since a later change would spoil the sum.
    FixChecksum(data);
    FixChecksum(thresholds);
}

}  // namespace

// Parsing goes on after a bad item, and a later error replaces an earlier one in error_. The
// sector count comes from the configuration even when the identity is a capture.
SimAtaDrive::SimAtaDrive(const SimDiskConfig& config) : sectors_(config.sectors) {
    const std::string capture = Get(config, "ata_data");
    if (!capture.empty()) {
        const fs::path p = fs::path(capture).is_absolute() ? fs::path(capture) : fs::path(config.baseDir) / capture;
        if (!LoadCapture(p.string(), identity_, smartData_, thresholds_))
            error_ = "cannot read drive data " + p.string();
    } else {
        MakeUpDrive(config, sectors_, identity_, smartData_, thresholds_);
    }
    // identify_words = 217:1, 82:0x4000 replaces identity words.
    for (const auto& item : Items(Get(config, "identify_words"))) {
        const auto colon = item.find(':');
        unsigned long word = 0, value = 0;
        // Word 255 is out of reach because it holds the signature and checksum bytes (510 and
        // 511). For a word listed twice, the last item wins.
        if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), word) || word > 254 ||
            !ParseNumber(item.substr(colon + 1), value) || value > 0xFFFF) {
            error_ = "bad identify_words item '" + item + "'";
            continue;
        }
        PutWord(identity_, int(word), uint16_t(value));
    }
    // ata_fail = B0:D0, EF aborts SMART READ DATA and every SET FEATURES.
    for (const auto& item : Items(Get(config, "ata_fail"))) {
        const auto colon = item.find(':');
        unsigned long command = 0, features = 0;
        const bool withFeatures = colon != std::string::npos;
        // Numbers are hexadecimal here even without a prefix. "B0:D0" is stored as {0xB0, 0xD0}
        // and "EF" as {0xEF, -1}, where -1 matches whatever the features register holds.
        if (!ParseNumber(item.substr(0, colon), command, 16) || command > 0xFF ||
            (withFeatures && (!ParseNumber(item.substr(colon + 1), features, 16) || features > 0xFF))) {
            error_ = "bad ata_fail item '" + item + "'";
            continue;
        }
        failing_.emplace_back(uint8_t(command), withFeatures ? int(features) : -1);
    }
    unsigned long result = 0;
    if (!ParseNumber(Get(config, "selftest_result", "0"), result, 16) || result > 0xFF)
        error_ = "bad selftest_result '" + Get(config, "selftest_result") + "'";
    selfTestResult_ = uint8_t(result);
    selfTestInstant_ = Get(config, "selftest_instant") == "yes";
    const std::string silent = Get(config, "silent_identify");
    for (const auto& item : Items(silent == "yes" ? "all" : silent)) silentIdentify_.insert(item);
    // Runs after identify_words because replaced words change the sum. A captured identity without
    // the signature keeps its byte 511.
    if (identity_[510] == 0xA5) FixChecksum(identity_);
}

bool SimAtaDrive::Fails(uint8_t command, uint8_t features) const {
    return std::any_of(failing_.begin(), failing_.end(),
                       [&](const auto& f) { return f.first == command && (f.second < 0 || f.second == features); });
}

// Leaves the checksum stale; the caller renews it once after its last identity change.
void SimAtaDrive::SetIdentityBit(int word, uint16_t bit, bool on) {
    const uint16_t v = GetWord(identity_, word);
    PutWord(identity_, word, on ? uint16_t(v | bit) : uint16_t(v & ~bit));
}

// While a test runs, the high four bits of the status are F and the low four count the tenths
// left.
void SimAtaDrive::SetSelfTestStatus(uint8_t status) {
    smartData_[363] = status;
    FixChecksum(smartData_);
}

// Off-line capability (SMART data byte 367): bit 0 EXECUTE OFF-LINE IMMEDIATE,
// bit 4 short and extended self-tests, bit 5 conveyance self-test.
bool SimAtaDrive::StartSelfTest(uint8_t subcommand) {
    const uint8_t capability = smartData_[367];
    // An abort succeeds even with no test running, and then the last status stays as it was.
    if (subcommand == 0x7F) {
        if (selfTestRunning_) SetSelfTestStatus(0x10);  // aborted by the host
        selfTestRunning_ = false;
        return true;
    }
    // Subcommand 3 (conveyance) needs bits 0 and 5, while 1 and 2 need bits 0 and 4. A capability
    // of 0x11 therefore accepts 1 and 2 and refuses 3. Starting during a running test begins again
    // at 90 %.
    const uint8_t needed = subcommand == 3 ? 0x21 : 0x11;
    if (subcommand < 1 || subcommand > 3 || (capability & needed) != needed) return false;
    selfTestRunning_ = !selfTestInstant_;
    SetSelfTestStatus(selfTestInstant_ ? selfTestResult_ : 0xF9);  // F9: in progress, 90 % left
    return true;
}

// The status steps from F9 down to F1 and then to the configured result. As SMART READ DATA calls
// this after copying the sector, the first read shows F9, the ninth F1 and the tenth the result.
void SimAtaDrive::AdvanceSelfTest() {
    if (!selfTestRunning_) return;
    const uint8_t left = smartData_[363] & 0x0F;
    if (left > 1) {
        SetSelfTestStatus(uint8_t(0xF0 | (left - 1)));
    } else {
        selfTestRunning_ = false;
        SetSelfTestStatus(selfTestResult_);
    }
}

SimAtaDrive::Outcome SimAtaDrive::Execute(const std::string& carrier, const uint8_t (&r)[8], uint8_t* data,
                                          uint32_t dataLength) {
    // Held for the whole command, because the sectors and SMART flags are read and changed below.
    std::lock_guard lock(mutex_);
    Outcome out;
    // The same slots serve both directions: slot 0 carries features in and error out, slot 6
    // command in and status out. The remaining registers are echoed to the caller.
    std::copy(std::begin(r), std::end(r), out.registers);
    out.registers[0] = 0;
    out.registers[6] = kStatusReady;
    const uint8_t features = r[0], count = r[1], lbaLow = r[2], command = r[6];
    const bool smart = command == 0xB0 && r[3] == 0x4F && r[4] == 0xC2;
    auto abort = [&] {
        out.ok = false;
        out.registers[0] = kErrorAbort;
        out.registers[6] = kStatusReady | kStatusError;
        return out;
    };
    auto give = [&](const Sector& s) {
        // A missing or short buffer aborts the command; no partial sector is copied.
        if (!data || dataLength < kSector) return abort();
        std::copy(s.begin(), s.end(), data);
        out.ok = true;
        return out;
    };
    // Checked before the dispatch, so a command set to fail leaves the drive's state unchanged.
    if (Fails(command, features)) return abort();
    out.ok = true;
    switch (command) {
        case 0xEC:  // IDENTIFY DEVICE
            // Reports success without touching the data buffer, so the caller must look at the
            // contents to notice that no identity arrived.
            if (silentIdentify_.count("all") || silentIdentify_.count(carrier)) return out;
            return give(identity_);
        case 0xEF:  // SET FEATURES
            switch (features) {
                case 0x42:
                    SetIdentityBit(86, 0x0200, true);
                    // The count register replaces the low byte of word 94 and the high byte is
                    // kept: 0x80FE with count 0xC0 becomes 0x80C0.
                    PutWord(identity_, 94, uint16_t((GetWord(identity_, 94) & 0xFF00) | count));
                    break;
                case 0xC2: SetIdentityBit(86, 0x0200, false); break;
                case 0x05:
                    SetIdentityBit(86, 0x0008, true);
                    PutWord(identity_, 91, count);
                    break;
                case 0x85: SetIdentityBit(86, 0x0008, false); break;
                // Other features are accepted without effect, so a refusal has to be requested
                // through ata_fail.
                default: break;
            }
            if (identity_[510] == 0xA5) FixChecksum(identity_);
            return out;
        case 0xE3:  // IDLE (standby timer)
        case 0xE2:  // STANDBY
        case 0x10:  // RECALIBRATE
        case 0xFB:  // vendor power management
            return out;
        case 0xB0:
            if (!smart) return abort();
            switch (features) {
                case 0xD0: {
                    if (!smartEnabled_) return abort();
                    // The sector is copied before the test advances, so this read still reports
                    // the status from before the step.
                    const Outcome read = give(smartData_);
                    AdvanceSelfTest();
                    return read;
                }
                case 0xD1: return smartEnabled_ ? give(thresholds_) : abort();
                // Enable and disable work in either state; the other SMART subcommands handled
                // here abort while SMART is off.
                case 0xD8: smartEnabled_ = true; return out;
                case 0xD9: smartEnabled_ = false; return out;
                case 0xD4:
                    if (!smartEnabled_) return abort();
                    return StartSelfTest(lbaLow) ? out : abort();
                default: return abort();
            }
        default: return abort();
    }
}

}  // namespace kv::platform::sim
