/*
 * Decodes the 16-bit words of a drive's IDENTIFY data into named rows of text. BuildIdentityReport
 * creates the report root and has TIdentityRows fill its first child; Build then runs one method
 * per subject, and the order of those calls is the order of the rows. The methods read through W,
 * Bit, Valid, Pair and Quad and write through Row or its short forms. Many fields are optional, so
 * a method often tests a validity mark or a master bit before it reads the bits that depend on it.
 */
#include "reports/IdentityReport.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "disk/engines/IdentitySector.h"

namespace kv::reports {

namespace {

constexpr const char* kSupported = "Supported";
constexpr const char* kNotSupported = "Not Supported";
constexpr const char* kEnabled = "Enabled";
constexpr const char* kDisabled = "Disabled";
constexpr const char* kNotReported = "Not Reported";

// Keeps a pointer to the identify data and a reference to the body element and owns neither, so
// both have to outlive it. BuildIdentityReport uses it as a temporary within one statement.
class TIdentityRows {
public:
    TIdentityRows(const uint8_t* id, TReportElement& body) : fId(id), fBody(body) {}

    uint16_t W(int n) const { return identity::Word(fId, n); }
    bool Bit(int n, int k) const { return (W(n) >> k & 1) != 0; }
    // A word the drive filled in: top bits 0 and 1.
    bool Valid(int n) const { return (W(n) & 0xC000) == 0x4000; }
    // The lower-numbered word is the low half: 0x5678 followed by 0x1234 gives 0x12345678. Each
    // word is widened before its shift so that no bits are lost; Quad does the same with four
    // words.
    uint32_t Pair(int n) const { return uint32_t(W(n)) | uint32_t(W(n + 1)) << 16; }
    uint64_t Quad(int n) const {
        return uint64_t(W(n)) | uint64_t(W(n + 1)) << 16 | uint64_t(W(n + 2)) << 32 | uint64_t(W(n + 3)) << 48;
    }

    void Row(const char* element, const std::string& name, const std::string& value) {
        TReportElement& r = fBody.Add(element);
        r.Set("Name", name);
        r.Set("Value", value);
    }
    void Main(const std::string& name, const std::string& value) { Row("Main", name, value); }
    void Feature(const std::string& name, const std::string& value) { Row("Feature", name, value); }
    void Supported(const std::string& name, bool s) { Feature(name, s ? kSupported : kNotSupported); }
    // Enabled needs both bits. Supported therefore means present but switched off, and an enabled
    // bit without the supported bit still reads Not Supported.
    void ThreeState(const std::string& name, bool s, bool e) {
        Feature(name, s && e ? kEnabled : s ? kSupported : kNotSupported);
    }

    void Build(const std::string& controller);

private:
    const uint8_t* fId;
    TReportElement& fBody;

    // Words 117 and 118 give the size in 16-bit words, hence the doubling: 2048 becomes 4096
    // bytes. They count only when word 106 is valid and its bit 12 is set; otherwise the size is
    // the usual 512 bytes.
    uint64_t LogicalSectorSize() const { return Valid(106) && Bit(106, 12) ? uint64_t(Pair(117)) * 2 : 512; }
    void Addressing();
    void Geometry();
    void TransferModes();
    void SerialInterface();
    void CommandSets(const std::string& controller);
    void Streaming();
    void LaterFeatures();
};

// The highest set bit of word 80 names the newest version the drive claims. Bit 0 is not looked
// at, and without a set bit the result is "0". For example 0x00FE has bit 7 on top and gives "7",
// 0x01F0 has bit 8 and gives "ATA8-ASC", and 0xFFFF has bit 15 and gives "ATA8-Unknown".
std::string AtaVersionText(uint16_t w80) {
    int h = 0;
    for (int k = 15; k > 0; --k)
        if (w80 >> k & 1) {
            h = k;
            break;
        }
    static constexpr std::array<const char*, 4> kAta8 = {"ATA8-ASC", "ATA8-ASC-2", "ATA8-ASC-3", "ATA8-ASC-4"};
    if (h >= 12) return "ATA8-Unknown";
    if (h >= 8) return kAta8[size_t(h - 8)];
    return std::to_string(h);
}

// Shortest general form with at most 15 significant digits.
std::string General(double v) {
    char s[64];
    std::snprintf(s, sizeof s, "%.15g", v);
    return s;
}

void TIdentityRows::Addressing() {
    const bool lba = Bit(49, 9);
    Main("LBA Support", lba ? "Yes" : "No");
    if (lba) {
        Main("LBA28", std::to_string(Pair(60)));
        Main("LBA48", std::to_string(Quad(100)));
    }
    Main("ATA Version", AtaVersionText(W(80)));
}

void TIdentityRows::Geometry() {
    const uint64_t logical = LogicalSectorSize();
    const bool multiple = Valid(106) && Bit(106, 13);
    Main("Logical Sector Size", std::to_string(logical) + " bytes");
    // The low four bits of word 106 are a power of two, the number of logical sectors in a
    // physical one: 3 with 512-byte logical sectors gives 8 * 512 = 4096 bytes.
    Main("Physical Sector Size",
         multiple ? std::to_string((uint64_t(1) << (W(106) & 0xF)) * logical) + " bytes" : std::string("512 bytes"));
    if (multiple) Main("First Logical Sector Offset", std::to_string(W(209) & 0x3FFF));
    // Word 21 counts 512-byte units, so half of it is the size in KB: 16384 gives 8192 KB.
    Main("Cache size", W(21) ? std::to_string(W(21) / 2) + " KB" : kNotReported);
    Main("ECC bytes", W(22) ? std::to_string(W(22)) : kNotReported);
    static constexpr std::array<const char*, 6> kFormFactors = {nullptr, "5.25\"", "3.5\"", "2.5\"", "1.8\"", "<1.8\""};
    const unsigned form = W(168) & 0xF;
    // The range test protects the lookup: entry 0 is null and cannot become a string, and the
    // four-bit field can reach 15, past the end of the array.
    Main("Nominal Form factor", form >= 1 && form <= 5 ? kFormFactors[form] : kNotReported);
    const uint16_t rpm = W(217);
    // The value 1 is a code for a drive that does not rotate, not a speed. Other values up to 1024
    // are not taken as speeds.
    Main("RPM", rpm == 1 ? "Solid State Media" : rpm > 1024 ? std::to_string(rpm) : kNotReported);
}

void TIdentityRows::TransferModes() {
    const bool dma = Bit(49, 8);
    Row("DMA", "DMA Support", dma ? "Yes" : "No");
    if (dma) {
        for (int m = 0; m <= 2; ++m) {
            // A multiword mode counts as supported when its own bit or that of a higher mode is
            // set. With only bit 2 set in word 63, modes 0, 1 and 2 all read Supported. The
            // selected mode is in bits 8 to 10 and takes precedence.
            const bool anyFromM = (W(63) >> m & (0x7 >> m)) != 0;  // bits m .. 2
            Row("DMA", "Multiword DMA " + std::to_string(m),
                Bit(63, 8 + m) ? "Selected"
                : anyFromM     ? kSupported
                               : kNotSupported);
        }
        // Unlike multiword DMA, each UDMA mode stands on its own bit. Word 88 = 0x407F has bits 0
        // to 6 and bit 14 set, so UDMA 6 reads Selected and UDMA 0 to 5 read Supported.
        for (int m = 0; m <= 6; ++m)
            Row("DMA", "UDMA " + std::to_string(m),
                Bit(88, 8 + m) ? "Selected"
                : Bit(88, m)   ? kSupported
                               : kNotSupported);
    }
    const bool pio = Bit(53, 1);
    Row("PIO", "PIO Support", pio ? "Yes" : "No");
    if (pio)
        for (int m = 0; m <= 4; ++m) {
            // Modes 0 to 2 are taken as given once PIO is reported; modes 3 and 4 each need their
            // bit in word 64.
            const bool supported = m <= 2 || (m == 3 && Bit(64, 0)) || (m == 4 && Bit(64, 1));
            Row("PIO", "PIO " + std::to_string(m), supported ? kSupported : kNotSupported);
        }
}

void TIdentityRows::SerialInterface() {
    const uint16_t w222 = W(222);
    const unsigned transport = w222 >> 12;
    // The top four bits of word 222 give the transport. A word of all zeros or all ones carries no
    // information, so neither it nor an unlisted transport produces any row from this method.
    if (w222 == 0 || w222 == 0xFFFF || (transport != 0 && transport != 1 && transport != 14)) return;
    Main("Interface", transport == 1 ? "SATA" : transport == 0 ? "PATA" : "NVMe");
    if (transport != 1) return;
    const uint16_t w76 = W(76);
    // All zeros or all ones mean that word 76 was not filled in, and bit 0 has to be clear in a
    // real one. The speed and revision rows are left out otherwise.
    if (w76 != 0 && w76 != 0xFFFF && !Bit(76, 0)) {
        Supported("SATA Gen3 6.0 Gb/s", Bit(76, 3));
        Supported("SATA Gen2 3.0 Gb/s", Bit(76, 2));
        Supported("SATA Gen1 1.5 Gb/s", Bit(76, 1));
        static constexpr std::array kRevisions = {"ATA8-AST",     "SATA 1.0a",    "SATA II: Extensions",
                                                  "SATA Rev 2.5", "SATA Rev 2.6", "SATA Rev 3.0",
                                                  "SATA Rev 3.1", "SATA Rev 3.2"};
        // The position in kRevisions is the bit number in word 222, so the entries may not be
        // reordered.
        for (size_t k = 0; k < kRevisions.size(); ++k) Supported(kRevisions[k], Bit(222, int(k)));
    }
    if (Bit(78, 6)) Feature("Software Settings Preservation", Bit(79, 6) ? kEnabled : kSupported);
    const bool ncq = Bit(76, 8);
    const bool tcq = Valid(83) && Bit(83, 1);
    if (!ncq && !tcq) return;
    Feature("Commands queue", kSupported);
    // The field stores the depth less one: 31 means 32 commands.
    Feature("Queue depth", std::to_string((W(75) & 0x1F) + 1));
    Supported("NCQ", ncq);
    if (ncq) {
        Supported("NCQ Priority Information", Bit(76, 12));
        Supported("Unload while NCQ", Bit(76, 11));
    }
    Supported("TCQ", tcq);
}

void TIdentityRows::CommandSets(const std::string& controller) {
    Main("Connected through", controller);
    if (Valid(83)) {
        Supported("Host Protected Area (HPA)", Bit(82, 10));
        // Words 82 and 83 say what the drive supports, and words 85 and 86 repeat the same bit
        // positions for what is switched on.
        ThreeState("Automatic Acoustic Management (AAM)", Bit(83, 9), Bit(86, 9));
        ThreeState("Advanced Power Management (APM)", Bit(83, 3), Bit(86, 3));
        Supported("Power Management", Bit(82, 3));
        ThreeState("Read look-ahead", Bit(82, 6), Bit(85, 6));
        ThreeState("Write cache", Bit(82, 5), Bit(85, 5));
        ThreeState("Password Protection", Bit(82, 1), Bit(85, 1));
        ThreeState("SMART", Bit(82, 0), Bit(85, 0));
        Supported("Device Configuration Overlay (DCO)", Bit(83, 11));
    }
    if (Valid(84)) {
        Supported("General Purpose Logging (GPL)", Bit(84, 5));
        Supported("Streaming feature", Bit(84, 4));
        if (Bit(84, 4)) Streaming();
        Supported("SMART self-test", Bit(84, 1));
        Supported("SMART error log", Bit(84, 0));
    }
    Supported("SCT Command Transport", Bit(206, 0));
    if (Bit(206, 0)) {
        static constexpr std::array kSct = {"SCT Long Sector Access", "SCT Write Same", "SCT Error Recovery Control",
                                            "SCT Features Control", "SCT Data Tables"};
        // Bit 0 of word 206 is the master flag tested above, so entry k belongs to bit k + 1.
        for (size_t k = 0; k < kSct.size(); ++k) Supported(kSct[k], Bit(206, int(k) + 1));
    }
}

void TIdentityRows::Streaming() {
    Feature("Stream Minimum Request Size", std::to_string(W(95)));
    // G = words 98-99; with G = 0 the times cannot be computed.
    const double g = Pair(98);
    const auto time = [g](uint16_t word, double divisor) {
        return g == 0 ? std::string("Unknown") : General(word / (g / divisor)) + " mks";
    };
    Feature("Streaming Transfer Time DMA", time(W(96), 65536));
    Feature("Streaming Transfer Time PIO", time(W(104), 65536));
    Feature("Streaming Access Latency", time(W(97), 256));
}

void TIdentityRows::LaterFeatures() {
    if (Bit(214, 4)) {
        Feature("NV cache", kEnabled);
        Feature("NV cache power management", Bit(214, 1) ? kEnabled : kDisabled);
        // Formed in 32 bits, as the drive's own tools do.
        const uint32_t nvBytes = Pair(215) * static_cast<uint32_t>(LogicalSectorSize());
        Feature("NV cache size", std::to_string(nvBytes) + " bytes");
        Feature("Estimated Time to Spin-up", std::to_string(W(219) & 0xFF) + " s");
    }
    if (Valid(119))
        Feature("Extended Status Reporting", Bit(119, 6) ? (Bit(120, 6) ? kEnabled : kDisabled) : kNotSupported);
    // An invalid word 119 makes free-fall control read Not Supported, whereas the Extended Status
    // Reporting row above is left out in that case.
    const bool freeFall = Valid(119) && Bit(119, 5);
    Feature("Free-fall Control", freeFall ? (Bit(120, 5) ? kEnabled : kDisabled) : kNotSupported);
    if (freeFall) {
        // The sensitivity shares word 53 with the flag that TransferModes reads from bit 1; only
        // the high byte belongs to it.
        const unsigned sensitivity = W(53) >> 8;
        Feature("Free-fall Control Sensitivity", sensitivity ? std::to_string(sensitivity) : "Vendor Recommended");
    }
    if (Valid(48)) Supported("Trusted command set", Bit(48, 0));
    if (Bit(243, 14)) {
        Feature("Encryption", kSupported);
        Feature("LBA remapping", Bit(243, 13) ? kEnabled : kDisabled);
    }
    Supported("Sanitize Features", Bit(59, 12));
    if (Bit(59, 12)) {
        Supported("Block Erase Extended", Bit(59, 15));
        Supported("Overwrite Extended", Bit(59, 14));
        Supported("Crypto Scramble Extended", Bit(59, 13));
    }
    Supported("CFast Specification", Bit(69, 15));
    Supported("Data Management", Bit(169, 0));
    if (Bit(169, 0)) {
        Feature("Trim Feature", kSupported);
        Feature("Read After Trim behavior", Bit(69, 14) ? "Determinate" : "Indeterminate");
        // What trimmed sectors read as is stated only when the drive promises a determinate
        // result.
        if (Bit(69, 14)) Feature("Read After Trim Data Type", Bit(69, 5) ? "Zeros" : "Non-Zeros");
    }
    Supported("SED Encryption", Bit(69, 4));
}

void TIdentityRows::Build(const std::string& controller) {
    Addressing();
    Geometry();
    TransferModes();
    SerialInterface();
    CommandSets(controller);
    LaterFeatures();
}

}  // namespace

TReportElement BuildIdentityReport(const TReportHead& head, const uint8_t* identify, const std::string& controller) {
    TReportElement root = MakeReportRoot(head, TReportKind::AtaIdentity);
    // The rows go into the first child of the root, so MakeReportRoot has to have added it
    // already; front() on an empty container is undefined.
    TIdentityRows(identify, root.children.front()).Build(controller);
    return root;
}

}  // namespace kv::reports
