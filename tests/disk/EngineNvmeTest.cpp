// The NVMe engine on simulated NVMe drives: identity, the LBA format, the
// health log through ExecuteCommand, Device Self-test, and the drives it
// leaves to sector access.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "disk/NvmeData.h"
#include "disk/engines/TNVMeDisk.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

// Checks the NVMe engine from both sides: what a disk object reports, and which admin commands
// reached the simulated drive. Each test describes a drive as text, builds a SimDiskSet from it,
// which identifies the drive, and then works on the disk object. AdminCommands rereads the journal
// kept under sim:d, so its last entry belongs to the call just made. Reading the self-test log is
// not passive here: it moves a running simulated test forward, so the number of reads matters.
std::string Drive(const std::string& keys) {
    return "[d]\npath = sim:d\nname = NVMe disk\nbus = NVM\nkind = nvme\nsectors = 2048\n" + keys;
}

// Reads four bytes with the lowest first, so 02 00 7F 00 gives 0x007F0002. A record that is too
// short throws from at() and fails the test rather than giving a wrong number.
uint32_t Dword(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}

// The admin commands that reached the drive: opcode, namespace id, dword 10.
struct Sent {
    uint8_t opcode;
    uint32_t nsid, cdw10;
    // Lets a single record or a whole vector of them be compared in one EXPECT_EQ.
    bool operator==(const Sent&) const = default;
};
// A journal record holds the opcode in byte 0, the namespace id in bytes 1 to 4 and dword 10 in
// bytes 5 to 8. Records of other carriers are left out, so sector reads do not disturb the
// comparison.
std::vector<Sent> AdminCommands() {
    std::vector<Sent> out;
    for (const auto& r : test::Journal("sim:d"))
        if (r.carrier == "nvme") out.push_back({r.bytes.at(0), Dword(r.bytes, 1), Dword(r.bytes, 5)});
    return out;
}

TEST(EngineNvme, IdentityFromIdentifyControllerAndNamespace) {
    const struct {
        const char* name;
        std::string keys;
        int64_t sectorSize, lba;
        bool selfTest;
    } cases[] = {
        {"512-byte format with self-test", "", 512, 2048, true},
        {"4096-byte format", "sector_size = 4096\n", 4096, 2048, true},
        {"controller without self-test", "self_test = no\n", 512, 2048, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own set, and the exact list of two commands below holds only if the
        // journal starts empty with it.
        test::SimDiskSet set(Drive("model = QEMU NVMe Ctrl\nserial = kv-nvme-1\nfirmware = 8.0.0\n" + c.keys));
        const DiskRef d = set.Disk("sim:d");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->DiskType(), dt::NvmeAdmin);
        EXPECT_EQ(d->Model(), "QEMU NVMe Ctrl");
        EXPECT_EQ(d->Serial(), "kv-nvme-1");
        EXPECT_EQ(d->Firmware(), "8.0.0");
        EXPECT_EQ(d->SectorSize(), c.sectorSize);
        // The size is counted in sectors of the format in use: 2048 stays 2048 when a sector grows
        // from 512 to 4096 bytes.
        EXPECT_EQ(d->LBA(), c.lba);
        EXPECT_TRUE(d->SMARTSupport());
        EXPECT_TRUE(d->isSSD());
        EXPECT_EQ(d->ShortTestSupport(), c.selfTest);
        EXPECT_EQ(d->ExtTestSupport(), c.selfTest);
        EXPECT_FALSE(d->ConvTestSupport());
        EXPECT_FALSE(d->IDEFeaturesSupport());
        EXPECT_FALSE(d->SCSIFeaturesSupport());
        // Identify Controller goes to no namespace, Identify Namespace to the device's own.
        EXPECT_EQ(AdminCommands(), (std::vector<Sent>{{0x06, 0, 0x01}, {0x06, 1, 0x00}}));
    }
}

TEST(EngineNvme, SectorsReadThroughTheFormatInUse) {
    test::SimDiskSet set(Drive("sector_size = 4096\n"));
    const DiskRef d = set.Disk("sim:d");
    std::vector<uint8_t> buf(8192);
    // This is 4096 * 2046, the start of sector 2046, so 8192 bytes cover sectors 2046 and 2047 and
    // end exactly at the end of the drive.
    int64_t pos = 4096 * 2047 - 4096;
    uint32_t got = 0;
    EXPECT_EQ(d->ReadDisk(buf.data(), pos, 8192, got), 0u);  // the last two sectors
    EXPECT_EQ(got, 8192u);
    // The first byte past the end, 8388608. Sector 2048 does not exist, because numbering starts
    // at 0.
    pos = 4096 * 2048;
    EXPECT_NE(d->ReadDisk(buf.data(), pos, 4096, got), 0u);  // past the end
}

TEST(EngineNvme, HealthLogThroughExecuteCommand) {
    test::SimDiskSet set(
        Drive("critical_warning = 0x09\ntemperature = 50\nspare = 3\nspare_threshold = 10\n"
              "percentage_used = 7\npower_on_hours = 1234\nunsafe_shutdowns = 5\n"));
    const DiskRef d = set.Disk("sim:d");
    // The 0xAA fill makes a field that the reply did not write show up as a wrong value instead of
    // a plausible zero.
    std::vector<uint8_t> page(nvme::kHealthLogBytes, 0xAA);
    uint32_t len = static_cast<uint32_t>(page.size());
    ASSERT_EQ(d->ExecuteCommand(NvmeLogPageCommand(nvme::kLogHealth), page.data(), len), 0u);
    EXPECT_EQ(len, 512u);
    const auto h = nvme::ParseHealthLog(page.data());
    EXPECT_EQ(h.criticalWarning, 0x09);
    // The drive is described in degrees Celsius, but the log page carries Kelvin, so the value is
    // converted back before the comparison.
    EXPECT_EQ(nvme::KelvinToCelsius(h.compositeKelvin), 50);
    EXPECT_EQ(h.availableSpare, 3);
    EXPECT_EQ(h.availableSpareThreshold, 10);
    EXPECT_EQ(h.percentageUsed, 7);
    // These counters are 128 bits wide in the log page, so they are compared as decimal text.
    EXPECT_EQ(h.powerOnHours.Decimal(), "1234");
    EXPECT_EQ(h.unsafeShutdowns.Decimal(), "5");
    // 512 bytes: 128 dwords, sent as 127 in the upper half of dword 10; every namespace.
    EXPECT_EQ(AdminCommands().back(), (Sent{0x02, 0xFFFFFFFF, 127u << 16 | 0x02}));

    // The three kinds separate a command that the drive turned down, a request with an unusable
    // length, and an opcode the engine has no way to send. 510 bytes would be 127.5 dwords, and an
    // identify reply takes 4096 bytes, so 512 cannot hold it.
    const struct {
        const char* name;
        uint16_t cmd;
        uint32_t len;
        TResultKind kind;
    } refused[] = {
        {"unknown log page", NvmeLogPageCommand(0xC0), 512, TResultKind::DriveRefused},
        {"length not in dwords", NvmeLogPageCommand(nvme::kLogHealth), 510, TResultKind::PlatformError},
        {"identify buffer too small", NvmeIdentifyCommand(nvme::kCnsController), 512, TResultKind::PlatformError},
        {"an opcode this engine does not send", 0x0009, 512, TResultKind::NotCarried},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // ExecuteCommand takes the length by reference and may change it, so it gets a copy of the
        // constant table entry.
        uint32_t l = r.len;
        EXPECT_NE(d->ExecuteCommand(r.cmd, page.data(), l), 0u);
        // LastResult describes the latest command, so it has to be read before another one is
        // sent.
        EXPECT_EQ(d->LastResult().kind, r.kind);
    }
}

// Fetches and parses the self-test log through the same ExecuteCommand path as the health log.
// While a simulated test is running, each call also advances it by ten percent, so an extra call
// shifts the figures the tests expect.
nvme::TSelfTestLog SelfTestLog(IDisk& d) {
    std::vector<uint8_t> page(nvme::kSelfTestLogBytes);
    uint32_t len = static_cast<uint32_t>(page.size());
    EXPECT_EQ(d.ExecuteCommand(NvmeLogPageCommand(nvme::kLogSelfTest), page.data(), len), 0u);
    return nvme::ParseSelfTestLog(page.data());
}

TEST(EngineNvme, DeviceSelfTestRunsAndAborts) {
    test::SimDiskSet set(Drive("selftest_result = 7\n"));
    const DiskRef d = set.Disk("sim:d");
    // No test has run yet, so this read finds no result and has nothing to advance.
    EXPECT_FALSE(SelfTestLog(*d).hasResult);
    ASSERT_EQ(d->SMARTTest(1), 0u);
    EXPECT_EQ(AdminCommands().back(), (Sent{0x14, 0xFFFFFFFF, 0x1}));
    // The refused start must leave the running test alone: the loop below still finds test 1, at
    // its first ten percent.
    EXPECT_NE(d->SMARTTest(2), 0u);  // one test at a time
    EXPECT_EQ(d->LastResult().kind, TResultKind::DriveRefused);
    // Nine reads see 10, 20 and so on up to 90 percent. The tenth read, after the loop, finds the
    // test finished.
    for (uint8_t done = 10; done < 100; done += 10) {
        const auto l = SelfTestLog(*d);
        EXPECT_EQ(l.currentOperation, 1);
        EXPECT_EQ(l.percentDone, done);
    }
    auto l = SelfTestLog(*d);
    EXPECT_EQ(l.currentOperation, 0);
    ASSERT_TRUE(l.hasResult);
    EXPECT_EQ(l.resultTest, 1);
    // The result code comes from the selftest_result key of the drive description.
    EXPECT_EQ(l.resultCode, 7);

    ASSERT_EQ(d->SMARTTest(2), 0u);
    EXPECT_EQ(SelfTestLog(*d).currentOperation, 2);
    // 127 is the ATA subcommand for aborting a self-test. The engine translates it to the NVMe
    // action 0xF, while 1 and 2 pass through with the same numbers.
    ASSERT_EQ(d->SMARTTest(127), 0u);
    EXPECT_EQ(AdminCommands().back(), (Sent{0x14, 0xFFFFFFFF, 0xF}));
    l = SelfTestLog(*d);
    EXPECT_EQ(l.currentOperation, 0);
    EXPECT_EQ(l.resultTest, 2);
    EXPECT_EQ(l.resultCode, 1);      // aborted by a Device Self-test command
    EXPECT_NE(d->SMARTTest(3), 0u);  // NVMe has no conveyance test
    EXPECT_EQ(d->LastResult().kind, TResultKind::NotCarried);
}

TEST(EngineNvme, ControllerWithoutSelfTestRefusesIt) {
    test::SimDiskSet set(Drive("self_test = no\n"));
    const DiskRef d = set.Disk("sim:d");
    // SMARTTest does not stop at the missing support flag: the command goes out and the refusal
    // comes from the drive, hence DriveRefused and not NotCarried.
    EXPECT_NE(d->SMARTTest(1), 0u);
    EXPECT_EQ(d->LastResult().kind, TResultKind::DriveRefused);
    EXPECT_EQ(d->LastResult().code, 0x4001u);  // invalid command opcode, do not retry
}

TEST(EngineNvme, NoSelfTestIsOfferedWhereThePlatformCannotSendIt) {
    // Unlike self_test = no, this key concerns the path to the drive. The drive is still
    // identified as NVMe, and just the offer of self-tests is withdrawn.
    test::SimDiskSet set(Drive("admin_self_test = no\n"));
    const DiskRef d = set.Disk("sim:d");
    EXPECT_EQ(d->DiskType(), dt::NvmeAdmin);
    EXPECT_FALSE(d->ShortTestSupport());
    EXPECT_FALSE(d->ExtTestSupport());
    // The counterpart without the key shows that the key made the difference. It comes after the
    // checks on d, because both sets name their drive sim:d.
    test::SimDiskSet carried(Drive(""));
    EXPECT_TRUE(carried.Disk("sim:d")->ShortTestSupport());
}

TEST(EngineNvme, DrivesWithoutNvmeCommandsKeepSectorAccessOnly) {
    // The first drive has no kind = nvme. The second could take NVMe commands, but its settings
    // choose the engine.
    const struct {
        const char* name;
        std::string description, settings;
    } cases[] = {
        {"no NVMe pass-through", "[d]\npath = sim:d\nname = NVMe disk\nbus = NVM\nsectors = 2048\n", ""},
        {"the settings force the generic engine", Drive(""), "[OVR]\nDeviceID = sim:d\nType = GEN\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::SimDiskSet set(c.description, c.settings);
        const DiskRef d = set.Disk("sim:d");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->DiskType(), dt::NotIdentified);
        // Without an identify reply the model is the name given in the drive description.
        EXPECT_EQ(d->Model(), "NVMe disk");
        EXPECT_EQ(d->LBA(), 2048);
        EXPECT_FALSE(d->SMARTSupport());
        EXPECT_FALSE(d->ShortTestSupport());
        std::array<uint8_t, 512> buf{};
        int64_t pos = 0;
        uint32_t got = 0;
        EXPECT_EQ(d->ReadDisk(buf.data(), pos, 512, got), 0u);
    }
}

}  // namespace
}  // namespace kv
