// Disk operations after identification: which transport each DiskType uses,
// what reaches the drive, the result convention, and that nothing throws.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

#include "disk/DiskTypes.h"
#include "disk/engines/TAtaCommandDisk.h"
#include "disk/engines/TSCSIDisk.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

using test::AtaCommands;
using test::Blob;
using test::Journal;
using test::ScsiOpcodes;
using Regs = std::vector<uint8_t>;

// Every drive has a medium: a disk of no length ends its identification before any ATA probe.
const std::string kSt = "sectors = 64\nata_data = " + Blob("ST320410A--3.39") + "\n";
const std::string kSas = "controller = PCI\\CC_010700\n";

// One drive of each ATA-carrying DiskType, with the carrier its commands arrive through.
const std::string kAtaSet = "[ata]\npath = sim:ata\nbus = IDE\nkind = ata\n" + kSt +
                            "[ide]\npath = sim:ide\nbus = IDE\nkind = ata\nata_paths = ide\n" + kSt +
                            "[dfp]\npath = sim:dfp\nbus = IDE\nkind = ata\nata_paths = smart_driver\n" + kSt +
                            "[mini]\npath = sim:mini\nbus = IDE\nkind = ata\nata_paths = miniport\n" + kSt +
                            "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\n" + kSt +
                            "[cypress]\npath = sim:cypress\nbus = USB\nkind = bridge-cypress\n" + kSt +
                            "[usbsat]\npath = sim:usbsat\nbus = USB\nkind = bridge-sat\n" + kSt +
                            "[jmicron]\npath = sim:jmicron\nbus = USB\nkind = bridge-jmicron\n" + kSt +
                            "[sunplus]\npath = sim:sunplus\nbus = USB\nkind = bridge-sunplus\n" + kSt +
                            "[prolific]\npath = sim:prolific\nbus = USB\nkind = bridge-prolific\n" + kSt +
                            "[e3]\npath = sim:e3\nbus = USB\nkind = bridge-e3\n" + kSt +
                            "[e0]\npath = sim:e0\nbus = USB\nkind = bridge-e0\n" + kSt +
                            "[usbmini]\npath = sim:usbmini\nbus = USB\nkind = bridge-none\nata_paths = miniport\n" +
                            kSt + "[fwsat]\npath = sim:fwsat\nbus = SBP\nkind = bridge-sat\n" + kSt +
                            "[fwjm]\npath = sim:fwjm\nbus = SBP\nkind = bridge-jmicron\n" + kSt +
                            "[fwpl]\npath = sim:fwpl\nbus = SBP\nkind = bridge-prolific\n" + kSt +
                            "[fwmini]\npath = sim:fwmini\nbus = SBP\nkind = bridge-none\nata_paths = miniport\n" + kSt;

// One row of expectations for a drive of kAtaSet. The two flags decide which branch of the shared
// tests applies, so a new transport needs both set to match what its carrier can do.
struct AtaDrive {
    const char* path;
    uint32_t diskType;
    // The name under which the journal records commands that arrive this way. Several disk types
    // may share one, as sat12 does for SCSI, USB and FireWire.
    const char* carrier;
    bool featureCommands;  // SET FEATURES, IDLE and 0xFB reach the drive
    bool ataSpindle;       // STANDBY / RECALIBRATE rather than START STOP UNIT
};
// Each path must match a section of kAtaSet. A section without a row here is identified but never
// exercised by the loops below.
const AtaDrive kAtaDrives[] = {
    {"sim:ata", dt::AtaPassThrough, "ata", true, true},
    {"sim:ide", dt::IdePassThrough, "ide", true, true},
    {"sim:dfp", dt::SmartDriver, "smart_driver", true, true},
    {"sim:mini", dt::Miniport, "miniport", false, false},
    {"sim:sat", dt::ScsiSat, "sat12", true, false},  // the SCSI engine stops spindles with START STOP UNIT
    {"sim:cypress", dt::UsbCypress, "cypress", true, true},
    {"sim:usbsat", dt::UsbSat, "sat12", true, true},
    {"sim:jmicron", dt::UsbJMicron, "jmicron", true, true},
    {"sim:sunplus", dt::UsbSunplus, "sunplus", true, true},
    {"sim:prolific", dt::UsbProlific, "prolific", true, true},
    {"sim:e3", dt::UsbE3, "e3", true, true},
    {"sim:e0", dt::UsbE0, "e0", true, true},
    {"sim:usbmini", dt::UsbMiniport, "miniport", false, false},
    {"sim:fwsat", dt::FireWireSat, "sat12", true, true},
    {"sim:fwjm", dt::FireWireJMicron, "jmicron", true, true},
    {"sim:fwpl", dt::FireWireProlific, "prolific", true, true},
    {"sim:fwmini", dt::FireWireMiniport, "miniport", false, false},
};

// Finds a section of the capture file by its four-letter tag and returns its first 512 bytes. A
// section is the tag, a four-byte length and the data, so one with 512 bytes of data is followed
// by the next 520 bytes further on. The tagged section must hold at least 512 bytes, since that
// many are copied whatever its length says.
std::array<uint8_t, 512> CaptureSection(const char* tag) {
    std::ifstream in(Blob("ST320410A--3.39"), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    // A tag that is not found, or a file that cannot be read, gives 512 zero bytes and no error,
    // so the comparison in the test is what fails.
    std::array<uint8_t, 512> out{};
    // The condition makes sure that a full eight-byte header is left before tag and length are
    // read.
    for (size_t at = 0; at + 8 <= b.size();) {
        // The length is stored with the highest byte first: 00 00 02 00 is 512.
        const size_t n = size_t(b[at + 4]) << 24 | size_t(b[at + 5]) << 16 | size_t(b[at + 6]) << 8 | b[at + 7];
        if (std::string(b.begin() + long(at), b.begin() + long(at + 4)) == tag)
            std::copy_n(b.begin() + long(at + 8), 512, out.begin());
        at += 8 + n;
    }
    return out;
}

// Googletest makes a new fixture object for each test, so each starts with newly built drives and
// a feature or self-test set in one does not carry over to the next.
class AtaOperations : public ::testing::Test {
protected:
    // UseDFP goes with the SMART driver path, the sole path that the dfp drive offers.
    AtaOperations() : set_(kAtaSet, "[MAIN]\nUseDFP = YES\n") {}
    test::SimDiskSet set_;
};

TEST_F(AtaOperations, EveryDriveHasItsDiskType) {
    for (const auto& a : kAtaDrives) EXPECT_EQ(set_.Disk(a.path)->DiskType(), a.diskType) << a.path;
}

TEST_F(AtaOperations, SmartSectorsComeFromTheDriveThroughItsTransport) {
    const auto data = CaptureSection("SMDT");
    const auto thresholds = CaptureSection("SMTH");
    for (const auto& a : kAtaDrives) {
        SCOPED_TRACE(a.path);
        const DiskRef d = set_.Disk(a.path);
        std::array<uint8_t, 512> buf{};
        EXPECT_EQ(d->GetSMARTAtt(buf.data()), 0u);
        // The sector must equal the capture byte for byte, so a transport that shifts, swaps or
        // cuts the data is caught here.
        EXPECT_EQ(buf, data);
        EXPECT_EQ(d->GetSMARTTresh(buf.data()), 0u);
        EXPECT_EQ(buf, thresholds);
        // The latest ATA command is the threshold read. Byte 0 is the feature register, where 0xD1
        // asks for thresholds, and byte 6 is the command register, where 0xB0 is SMART.
        const auto last = AtaCommands(a.path).back();
        EXPECT_EQ(last.carrier, a.carrier);
        EXPECT_EQ(last.bytes[0], 0xD1);
        EXPECT_EQ(last.bytes[6], 0xB0);
    }
}

TEST_F(AtaOperations, SetFeatureAndSpindleCommands) {
    // A disk call paired with the registers it should produce, in the order feature, count, three
    // address registers, device, command.
    struct Op {
        const char* what;
        std::function<uint32_t(IDisk&)> run;
        Regs taskFile;  // the seven registers expected at the drive
    };
    // SetFeature splits its argument: the high byte goes to the feature register and the low byte
    // to the count, so 0x4280 becomes 0x42 and 0x80 under SET FEATURES. With a high byte of zero,
    // as in 0x00F0, the command is IDLE (0xE3) and the low byte is the timer.
    const Op ops[] = {
        {"AAM level 0x80", [](IDisk& d) { return d.SetFeature(0x4280); }, {0x42, 0x80, 0, 0, 0, 0xA0, 0xEF}},
        {"APM off", [](IDisk& d) { return d.SetFeature(0x8500); }, {0x85, 0x00, 0, 0, 0, 0xA0, 0xEF}},
        {"standby timer", [](IDisk& d) { return d.SetFeature(0x00F0); }, {0x00, 0xF0, 0, 0, 0, 0xA0, 0xE3}},
        {"spin down", [](IDisk& d) { return d.SpinDown(); }, {0, 0, 0, 0, 0, 0xA0, 0xE2}},
        {"spin up", [](IDisk& d) { return d.SpinUp(); }, {0, 0, 0, 0, 0, 0xA0, 0x10}},
    };
    for (const auto& a : kAtaDrives) {
        for (const auto& op : ops) {
            SCOPED_TRACE(std::string(a.path) + ": " + op.what);
            // The cast is unchecked, so each drive in the table must have an engine derived from
            // TAtaCommandDisk. The reference also outlives the DiskRef it came from and relies on
            // the set to keep the disk.
            auto& disk = static_cast<TAtaCommandDisk&>(*set_.Disk(a.path));
            const size_t before = Journal(a.path).size();
            const uint32_t rc = op.run(disk);
            const auto journal = Journal(a.path);
            // The expected command byte tells the spindle operations apart: 0xE2 for spin down and
            // 0x10 for spin up.
            const bool spindle = op.taskFile[6] == 0xE2 || op.taskFile[6] == 0x10;
            if (spindle ? a.ataSpindle : a.featureCommands) {
                EXPECT_EQ(rc, 0u);
                // Only growth is asked for, because a bridge command leaves two records: the SCSI
                // command block that wraps it and the ATA command itself.
                ASSERT_GT(journal.size(), before);
                const auto last = AtaCommands(a.path).back();
                EXPECT_EQ(last.carrier, a.carrier);
                // The journal keeps eight bytes for an ATA command; the comparison covers the
                // seven registers listed in the table.
                EXPECT_EQ(Regs(last.bytes.begin(), last.bytes.begin() + 7), op.taskFile);
            } else if (!spindle) {
                // The miniport cannot carry SET FEATURES or IDLE: refused without a command.
                EXPECT_EQ(rc, 1u);
                EXPECT_EQ(disk.LastError(), 1u);
                EXPECT_EQ(journal.size(), before);
            } else {
                // Spindle control falls back to START STOP UNIT.
                EXPECT_EQ(rc, 0u);
                // Exactly one new record means that no ATA command was tried before the fallback.
                ASSERT_EQ(journal.size(), before + 1);
                EXPECT_EQ(journal.back().carrier, "scsi");
                // Byte 1 asks for an immediate return and bit 0 of byte 4 is the start bit: 1 when
                // the expected ATA command was 0x10, 0 when it was 0xE2.
                EXPECT_EQ(journal.back().bytes, Regs({0x1B, 0x01, 0, 0, uint8_t(op.taskFile[6] == 0x10), 0}));
            }
        }
    }
}

TEST_F(AtaOperations, SetFeatureReachesTheDriveState) {
    const DiskRef d = set_.Disk("sim:jmicron");
    ASSERT_EQ(d->SetFeature(0x4280), 0u);
    // The identify sector is read again from the drive, so the new level is seen there and not in
    // data kept from identification.
    std::array<uint8_t, 512> id{};
    ASSERT_EQ(d->GetID(id.data()), 0u);
    // Identify words are stored low byte first. The low byte of word 94 is at offset 188, and bit
    // 9 of word 86 is bit 1 of the byte at offset 173.
    EXPECT_EQ(id[2 * 94], 0x80);         // current acoustic level
    EXPECT_TRUE(id[2 * 86 + 1] & 0x02);  // word 86 bit 9: AAM enabled
}

TEST_F(AtaOperations, SelfTestsRunThroughEveryTransport) {
    for (const auto& a : kAtaDrives) {
        SCOPED_TRACE(a.path);
        const DiskRef d = set_.Disk(a.path);
        EXPECT_EQ(d->SMARTTest(2), 0u);
        // 0xD4 starts an offline test, the 2 in the address register selects the extended one, and
        // 0x4F and 0xC2 are the signature that SMART commands carry. The miniport drives take part
        // too, since they refuse SET FEATURES but carry SMART.
        EXPECT_EQ(AtaCommands(a.path).back().bytes, Regs({0xD4, 0, 2, 0x4F, 0xC2, 0xA0, 0xB0, 0}));
        std::array<uint8_t, 512> data{};
        ASSERT_EQ(d->GetSMARTAtt(data.data()), 0u);
        // The high digit F means running and the low digit 9 means 90 percent is left.
        EXPECT_EQ(data[363], 0xF9);  // self-test in progress
        // The extended test must still be running at this point, or there would be nothing to
        // abort and the status would not change to 0x10.
        EXPECT_EQ(d->SMARTTest(127), 0u);
        ASSERT_EQ(d->GetSMARTAtt(data.data()), 0u);
        EXPECT_EQ(data[363], 0x10);  // aborted by the host
    }
}

TEST_F(AtaOperations, VendorPowerCommand) {
    for (const auto& a : kAtaDrives) {
        SCOPED_TRACE(a.path);
        const DiskRef d = set_.Disk(a.path);
        const size_t before = Journal(a.path).size();
        // The command moves no data, so it goes with a null buffer and a length of zero.
        uint32_t len = 0;
        const uint32_t rc = d->ExecuteCommand(0xFB, nullptr, len);
        // The SMART driver cannot return the status register; the miniport cannot carry it.
        const bool carried = a.featureCommands && a.diskType != dt::SmartDriver;
        // Of the 17 drives, 13 carry the command. The three miniport drives and the SMART driver
        // one return 1 and leave the journal as it was.
        EXPECT_EQ(rc, carried ? 0u : 1u);
        if (carried) {
            EXPECT_EQ(AtaCommands(a.path).back().bytes, Regs({0, 0, 0, 0, 0, 0xA0, 0xFB, 0}));
            EXPECT_EQ(AtaCommands(a.path).back().carrier, a.carrier);
        } else {
            EXPECT_EQ(Journal(a.path).size(), before);
        }
    }
}

TEST_F(AtaOperations, CodesOtherThanTheVendorCommandSendNothing) {
    for (const auto& a : kAtaDrives) {
        if (a.diskType == dt::ScsiSat) continue;  // the SCSI engine has commands of its own
        const DiskRef d = set_.Disk(a.path);
        const size_t before = Journal(a.path).size();
        uint8_t buf[512] = {};
        // Some of these codes have a meaning to the SCSI engine: 0x0D4D is a LOG SENSE there and
        // 0x3F15 a MODE SENSE. The engines tested here ignore them.
        for (uint16_t code : {0x1234, 0x0D4D, 0x3F15, 0x0037}) {
            uint32_t len = sizeof buf;
            // Zero means that the code was ignored, not that data arrived. A caller cannot tell
            // from the result alone that the buffer was left unfilled.
            EXPECT_EQ(d->ExecuteCommand(code, buf, len), 0u) << a.path << " " << code;
            EXPECT_EQ(len, sizeof buf);
        }
        EXPECT_EQ(Journal(a.path).size(), before) << a.path;
    }
}

TEST(AtaFailures, RefusedCommandsGiveTheTransportCode) {
    test::SimDiskSet set("[d]\npath = sim:d\nbus = IDE\nkind = ata\nata_fail = FB, EF, B0:D9\n" + kSt +
                         "[u]\npath = sim:u\nbus = USB\nkind = bridge-jmicron\nata_fail = FB, EF\n" + kSt);
    // An entry of ata_fail is a command byte, or a command and feature pair: B0:D9 fails just
    // SMART DISABLE and leaves the other SMART commands working.
    for (const char* path : {"sim:d", "sim:u"}) {
        SCOPED_TRACE(path);
        auto& d = static_cast<TAtaCommandDisk&>(*set.Disk(path));
        uint32_t len = 0;
        const uint32_t vendor = d.ExecuteCommand(0xFB, nullptr, len);
        EXPECT_NE(vendor, 0u);
        // LastError holds the code that the call returned, here the code of the transport and not
        // the fixed 1 that stands for no transport.
        EXPECT_EQ(d.LastError(), vendor);
        EXPECT_NE(d.SetFeature(0x4280), 0u);
        // STANDBY is not on the list of failing commands, so it succeeds, and LastError must go
        // back to 0 instead of keeping the failure of SetFeature.
        EXPECT_EQ(d.SpinDown(), 0u);
        EXPECT_EQ(d.LastError(), 0u);
    }
    // Only the IDE drive has B0:D9 in its list, so this check stays outside the loop.
    EXPECT_NE(set.Disk("sim:d")->DisableSMART(), 0u);
}

TEST(AtaFailures, NoTransportMeansResultOneAndNothingSent) {
    test::SimDiskSet set(
        "[u]\npath = sim:u\nbus = USB\nkind = bridge-none\n"
        "[i]\npath = sim:i\nbus = IDE\nkind = generic\n");
    for (const char* path : {"sim:u", "sim:i"}) {
        SCOPED_TRACE(path);
        auto& d = static_cast<TAtaCommandDisk&>(*set.Disk(path));
        const size_t before = Journal(path).size();
        std::array<uint8_t, 512> buf;
        // A pattern that is not zero shows whether a refused read cleared or overwrote the
        // caller's buffer.
        buf.fill(0x5A);
        EXPECT_EQ(d.EnableSMART(), 1u);
        EXPECT_EQ(d.DisableSMART(), 1u);
        EXPECT_EQ(d.GetSMARTAtt(buf.data()), 1u);
        EXPECT_EQ(d.GetSMARTTresh(buf.data()), 1u);
        EXPECT_EQ(d.GetID(buf.data()), 1u);
        EXPECT_EQ(d.SetFeature(0x4280), 1u);
        EXPECT_EQ(d.SMARTTest(1), 1u);
        EXPECT_EQ(d.LastError(), 1u);
        EXPECT_EQ(buf[0], 0x5A);  // untouched
        // The count was taken after identification, so probes sent while the set was being built
        // do not matter here.
        EXPECT_EQ(Journal(path).size(), before);
        // SetAAM gives 0 where SetFeature gave 1 on the same drive, so its zero is no sign that
        // the level was set.
        EXPECT_EQ(d.SetAAM(0x80), 0u);
    }
}

TEST(AtaFailures, SpindleFallbackUsesTheScsiConvention) {
    // No INQUIRY, no ATA: USB and FireWire keep the creation code and stop the spindle with START STOP UNIT.
    test::SimDiskSet set(
        "[u]\npath = sim:u\nbus = USB\nkind = timeout\n[f]\npath = sim:f\nbus = SBP\nkind = timeout\n");
    for (const char* path : {"sim:u", "sim:f"}) {
        const DiskRef d = set.Disk(path);
        // The type alone does not prove that an ATA path works: here it is just the value the disk
        // was created with, kept because no probe answered.
        EXPECT_EQ(d->DiskType(), dt::IdePassThrough);
        const size_t before = Journal(path).size();
        // A START STOP UNIT that ends without sense data gives 0xFFFFFFFF, which differs from the
        // 1 that stands for no transport.
        EXPECT_EQ(d->SpinDown(), 0xFFFFFFFFu) << path;
        EXPECT_EQ(d->SpinUp(), 0xFFFFFFFFu) << path;
        // One record for each call, so the spindle commands were not tried as ATA first.
        ASSERT_EQ(Journal(path).size(), before + 2);
        EXPECT_EQ(Journal(path).back().bytes[0], 0x1B);
    }
}

}  // namespace
}  // namespace kv
