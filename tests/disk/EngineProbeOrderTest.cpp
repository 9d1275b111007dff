// The order in which identification asks a drive, seen from the drive.
#include <gtest/gtest.h>

#include <algorithm>

#include "disk/DiskTypes.h"
#include "disk/engines/TIDEDisk.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::AtaCommands;
using test::ScsiOpcodes;

// Checks which questions identification puts to a drive, and in which order, by reading the
// journal after a SimDiskSet has been built. Building the set is what runs identification, so most
// tests make no further disk call. A probe that a bridge rejects leaves just its SCSI command
// block in the journal, while an accepted one is followed by the ATA command it carried.
// ProbeOpcodes relies on that to find where probing ended.
const std::string kSt = "ata_data = " + test::Blob("ST320410A--3.39") + "\n";

// Opcodes of the ATA probes: everything after INQUIRY up to the first command that reached the drive.
Bytes ProbeOpcodes(const std::string& path) {
    Bytes out;
    for (const auto& r : test::Journal(path)) {
        // The first record of another carrier is the ATA command that got through. The block that
        // wrapped it was recorded just before, so the successful probe is the last entry of the
        // result.
        if (r.carrier != "scsi") break;
        if (r.bytes[0] != 0x12) out.push_back(r.bytes[0]);
    }
    return out;
}

TEST(ProbeOrder, UsbBridges) {
    struct Case {
        const char* kind;
        Bytes probes;  // rejected probes, then the one that answered
    };
    // The lists grow by one opcode per row, because each bridge is reached only after the forms
    // before it were rejected. Changing the probe order changes the rows after that point.
    const Case cases[] = {
        {"bridge-cypress", {0x24}},
        {"bridge-sat", {0x24, 0xA1}},
        {"bridge-jmicron", {0x24, 0xA1, 0xDF}},
        {"bridge-sunplus", {0x24, 0xA1, 0xDF, 0xF8}},
        {"bridge-prolific", {0x24, 0xA1, 0xDF, 0xF8, 0xD8}},
        {"bridge-e3", {0x24, 0xA1, 0xDF, 0xF8, 0xD8, 0xE3}},
        {"bridge-e0", {0x24, 0xA1, 0xDF, 0xF8, 0xD8, 0xE3, 0xE0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test::SimDiskSet set("[d]\npath = sim:d\nbus = USB\nsectors = 64\nkind = " + std::string(c.kind) + "\n" + kSt);
        EXPECT_EQ(ProbeOpcodes("sim:d"), c.probes);
        const auto ops = ScsiOpcodes("sim:d");
        EXPECT_EQ(ops.front(), 0x12);
        // Once a protocol answered, no other form is ever tried.
        for (uint8_t op : ops)
            EXPECT_TRUE(op == 0x12 || op == c.probes.back() || std::count(c.probes.begin(), c.probes.end(), op))
                << int(op);
        // INQUIRY is at index 0, so the count starts at the answering probe itself. For bridge-sat
        // that is index 2, the 0xA1, and the count is above zero. For bridge-jmicron it is index
        // 3, past the rejected 0xA1, and no further one may follow.
        EXPECT_EQ(std::count(ops.begin() + long(c.probes.size()), ops.end(), 0xA1) > 0, c.probes.back() == 0xA1);
    }
}

TEST(ProbeOrder, FireWireBridges) {
    struct Case {
        const char* kind;
        Bytes probes;
    };
    // FireWire drives are asked in the same relative order as USB ones, but without 0x24 and 0xF8.
    const Case cases[] = {
        {"bridge-sat", {0xA1}},
        {"bridge-jmicron", {0xA1, 0xDF}},
        {"bridge-prolific", {0xA1, 0xDF, 0xD8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test::SimDiskSet set("[d]\npath = sim:d\nbus = SBP\nsectors = 64\nkind = " + std::string(c.kind) + "\n" + kSt);
        EXPECT_EQ(ProbeOpcodes("sim:d"), c.probes);
    }
}

TEST(ProbeOrder, CardReaderGetsOnlyInquiry) {
    // The reader must be left alone both with and without a known length, so neither case may lead
    // to an ATA probe.
    for (const char* extra : {"", "no_length = 1\n"}) {
        test::SimDiskSet set(std::string("[d]\npath = sim:d\nbus = USB\nsectors = 64\nkind = card-reader\n") + extra);
        EXPECT_EQ(ScsiOpcodes("sim:d"), Bytes({0x12})) << extra;
        EXPECT_TRUE(AtaCommands("sim:d").empty());
    }
}

TEST(ProbeOrder, AtaEngineDirectPaths) {
    // Identity through the SMART driver comes last, after the three others were asked.
    test::SimDiskSet set("[d]\npath = sim:d\nbus = IDE\nkind = ata\nata_paths = smart_driver\n" + kSt,
                         "[MAIN]\nUseDFP = YES\n");
    const auto ata = AtaCommands("sim:d");
    ASSERT_FALSE(ata.empty());
    // Direct paths that the drive does not offer leave no record, so the first ATA command seen is
    // already the one through the SMART driver.
    EXPECT_EQ(ata.front().carrier, "smart_driver");
    EXPECT_EQ(ata.front().bytes[6], 0xEC);
    // IDENTIFY, SMART ENABLE, SMART READ DATA.
    ASSERT_EQ(ata.size(), 3u);
    EXPECT_EQ(ata[1].bytes[0], 0xD8);
    EXPECT_EQ(ata[2].bytes[0], 0xD0);
}

TEST(ProbeOrder, ScsiEngineAsksSatFirst) {
    // The drive receives the SAT identify but gives no answer to it, which puts that attempt in
    // the journal and makes the engine go on to the direct path.
    test::SimDiskSet set("[d]\npath = sim:d\nbus = SCS\nkind = sat\nsilent_identify = sat12\n" + kSt);
    const auto ata = AtaCommands("sim:d");
    ASSERT_GE(ata.size(), 2u);
    EXPECT_EQ(ata[0].carrier, "sat12");
    EXPECT_EQ(ata[1].carrier, "ata");
    // The type follows the path that answered, even though the drive sits on the SCSI bus.
    EXPECT_EQ(set.Disk("sim:d")->DiskType(), dt::AtaPassThrough);
}

TEST(PendingMessages, ProcessedAtTheIdentificationPoints) {
    struct Case {
        const char* section;
        int calls;
    };
    // The counts belong to the points that identification passes on each bus. The drive that
    // refuses SMART ENABLE (B0:D8) drops out early and reaches one point instead of two.
    const Case cases[] = {
        {"bus = IDE\nkind = ata\n", 0},
        {"bus = USB\nkind = bridge-sat\n", 2},
        {"bus = SBP\nkind = bridge-sat\n", 1},
        {"bus = SCS\nkind = sat\n", 2},
        {"bus = SCS\nkind = sat\nata_fail = B0:D8\n", 1},  // demoted after the enable
        {"bus = USB\nkind = card-reader\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        int calls = 0;
        // The handler has to be in place before the set is built, since identification runs in its
        // constructor. It refers to the local counter, so it is removed again before that counter
        // goes out of scope.
        SetPendingMessagesHandler([&] { ++calls; });
        test::SimDiskSet set("[d]\npath = sim:d\nsectors = 64\n" + std::string(c.section) + kSt);
        SetPendingMessagesHandler({});
        EXPECT_EQ(calls, c.calls);
    }
    ProcessPendingMessages();  // without a handler: nothing happens
}

}  // namespace
}  // namespace kv
