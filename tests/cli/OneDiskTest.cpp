// The commands about one disk: they touch only that disk, say why a disk
// cannot be used, and refuse what the drive does not offer before sending it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "platform/sim/SimJournal.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

// Runs the single-disk commands against six simulated drives that differ in bus, kind and
// abilities, and checks what the user is told and what the drives were sent. A command's exit
// code, output and error text come back from Call, while the simulator's journal for each path
// shows which commands arrived there. The fixture sets up all six drives before each test, so a
// test can name one and use the rest as witnesses. Steps that are meant to reach every disk, such
// as the listing, must come after the checks that the other journals are empty.
class OneDisk : public SimDrivesTest {
protected:
    OneDisk() {
        // In the offline capability 0x1B (binary 0001 1011), bit 4 is set and bit 5 is clear: the
        // drive offers self-tests but no conveyance test. The refusal cases below rely on that.
        // The number of sections also fixes the size expected of the listing.
        UseDrives(
            "[first]\npath = sim:first\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " + Blob("ST320410A--3.39") +
            "\n"
            "[second]\npath = sim:second\nbus = USB\nkind = bridge-sat\nsectors = 64\noffline_capability = 0x1B\n"
            "[third]\npath = sim:third\nbus = IDE\nkind = ata\nsectors = 64\n"
            "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n"
            "[mute]\npath = sim:mute\nbus = USB\nkind = timeout\nsectors = 64\n"
            "[locked]\npath = sim:locked\nbus = SCS\nkind = sat\nsectors = 64\nunopenable = yes\n");
    }
};

// Every other disk is left alone: no command block, no task file reaches it.
TEST_F(OneDisk, CommandsTouchOnlyTheNamedDisk) {
    struct Case {
        const char* what;
        Command command;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"identify", RunIdentify, {"sim:second"}},
        {"smart", RunSmart, {"sim:second"}},
        {"features", RunFeatures, {"sim:second", "--aam", "128"}},
        {"selftest", RunSelfTest, {"sim:second", "short"}},
        {"scan", RunScan, {"sim:second", "--mode", "read", "--count", "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = Call(c.command, c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        // Shows that the command did reach its own disk; without this, a command that sent nothing
        // would pass the checks on the others.
        EXPECT_FALSE(platform::sim::CommandJournal("sim:second").empty());
        for (const char* other : {"sim:first", "sim:third", "sim:sas", "sim:mute"})
            EXPECT_TRUE(platform::sim::CommandJournal(other).empty()) << other << " was sent commands";
    }
    // The listing still identifies every disk.
    const Outcome list = Call(RunList, {"--json"});
    // All six sections are counted, so the drive that cannot be opened still has its entry in the
    // listing.
    EXPECT_EQ(nlohmann::json::parse(list.out).size(), 6u);
    // The same journals were empty in the loop above. Finding entries now shows that they do
    // record for these drives, so the emptiness meant something.
    EXPECT_FALSE(platform::sim::CommandJournal("sim:first").empty());
    EXPECT_FALSE(platform::sim::CommandJournal("sim:third").empty());
}

TEST_F(OneDisk, ADiskThatCannotBeOpenedSaysWhyAndFails) {
    // The system's part of the message is taken from ErrorText rather than spelled out, so the
    // test follows the wording of the platform it runs on.
    const std::string reason = "cannot open sim:locked: " + platform::ErrorText(platform::kErrorNotFound);
    const std::pair<Command, std::vector<std::string>> calls[] = {
        {RunIdentify, {"sim:locked"}},
        {RunIdentify, {"sim:locked", "--json"}},
        {RunSmart, {"sim:locked"}},
        {RunFeatures, {"sim:locked", "--apm", "128"}},
        {RunSelfTest, {"sim:locked", "short"}},
        {RunScan, {"sim:locked", "--mode", "verify"}},
    };
    for (const auto& [command, args] : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome r = Call(command, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        // Standard output stays empty even with --json, so a script never receives half a document
        // from a disk that did not open.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(OneDisk, WhatTheDriveDoesNotOfferIsRefusedClearly) {
    struct Case {
        const char* what;
        Command command;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"no conveyance test (capability 0x1B)",
         RunSelfTest,
         {"sim:second", "conveyance"},
         "selftest: sim:second reports no conveyance self-test; nothing was sent"},
        {"a SCSI disk has no self-tests",
         RunSelfTest,
         {"sim:sas", "short"},
         "selftest: sim:sas reports no short self-test; nothing was sent"},
        {"nor an abort",
         RunSelfTest,
         {"sim:sas", "abort"},
         "selftest: sim:sas reports no self-tests; nothing was sent"},
        {"a SCSI disk has log pages, no SMART sectors",
         RunSmart,
         {"sim:sas", "--raw"},
         "smart: sim:sas is a SCSI disk: it has log pages, not ATA SMART sectors to dump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome r = Call(c.command, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The refusal must blame what the drive lacks, not the path to it, so the transport
        // wording may not appear as well.
        EXPECT_EQ(r.err.find("transport cannot carry"), std::string::npos) << r.err;
    }
    // Nothing but identification reached the drive that was refused a self-test.
    const Outcome conveyance = Call(RunSelfTest, {"sim:second", "conveyance"});
    EXPECT_EQ(conveyance.code, 1);
    for (const auto& record : platform::sim::CommandJournal("sim:second")) {
        // In an eight-byte record the feature is byte 0 and the command byte 6: 0xB0 is SMART and
        // 0xD4 its subcommand that starts a self-test. The size is tested first because shorter
        // records may not have a byte 6 to read.
        const bool selfTest =
            record.carrier != "scsi" && record.bytes.size() == 8 && record.bytes[0] == 0xD4 && record.bytes[6] == 0xB0;
        EXPECT_FALSE(selfTest) << "a self-test command reached the drive through " << record.carrier;
    }

    // A bridge that answered nothing is not named as a transport.
    const Outcome mute = Call(RunIdentify, {"sim:mute", "--json"});
    // A drive that never answers is still a successful identify: the exit code is 0 and the
    // transport field carries the explanation.
    ASSERT_EQ(mute.code, 0) << mute.err;
    EXPECT_EQ(nlohmann::json::parse(mute.out)["transport"],
              "none: the bridge answered neither INQUIRY nor any ATA command");
}

TEST_F(OneDisk, FailuresNameTheirTrueReason) {
    // SET FEATURES on a SCSI disk: the code says 1, the reason says which 1.
    const Outcome refused = Call(RunFeatures, {"sim:sas", "--aam", "128"});
    EXPECT_EQ(refused.code, 1);
    // The message must name the setting, the level from the command line and the disk before the
    // reason, so 128 given to --aam comes back as "AAM level 128".
    EXPECT_NE(refused.err.find("features: AAM level 128 failed on sim:sas: this disk has no transport that carries "
                               "the command (code 0x1)"),
              std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace kv::cli
