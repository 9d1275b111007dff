// selftest of kelvora-cli on simulated drives: the self-test runs as a task
// to its end with the drive's status on the way, a refused test, a drive
// without SMART, the exit code of the drive's verdict, the abort, and
// argument errors.
#include <gtest/gtest.h>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "platform/sim/SimJournal.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

// Drives whose self-tests end as soon as they start (the command's own
// polling would otherwise take five seconds a tenth).
const std::string kDrives =
    "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\nsectors = 64\nselftest_instant = yes\n"
    "[bad]\npath = sim:bad\nbus = SCS\nkind = sat\nsectors = 64\nselftest_instant = yes\nselftest_result = 73\n"
    "[st]\npath = sim:st\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " +
    Blob("ST320410A--3.39") + "\n" +
    "[fail]\npath = sim:fail\nbus = IDE\nkind = ata\nsectors = 64\nata_fail = B0:D4\nata_data = " +
    Blob("ST320410A--3.39") + "\n" +
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n";

const std::string kDone = "Self-test execution status : completed without error or never started";

class SelfTestCommand : public SimDrivesTest {
protected:
    SelfTestCommand() { UseDrives(kDrives); }
    Outcome Call(std::vector<std::string> args) { return SimDrivesTest::Call(RunSelfTest, std::move(args)); }
    // Self-test subcommands (LBA low of EXECUTE OFF-LINE IMMEDIATE) that reached the drive.
    static std::vector<uint8_t> Subcommands(const std::string& path) {
        std::vector<uint8_t> out;
        for (const auto& r : test::AtaCommands(path))
            if (r.bytes.at(6) == 0xB0 && r.bytes[0] == 0xD4) out.push_back(r.bytes[2]);
        return out;
    }
};

TEST_F(SelfTestCommand, RunsTheTestToItsEnd) {
    const struct {
        std::vector<std::string> args;
        uint8_t subcommand;
        const char* description;
    } cases[] = {
        {{"sim:sat", "--short"}, 1, "S.M.A.R.T. short self-test"},
        {{"sim:sat", "--extended"}, 2, "S.M.A.R.T. extended self-test"},
        {{"--conveyance", "sim:sat"}, 3, "S.M.A.R.T. conveyance self-test"},
        {{"sim:sat", "short"}, 1, "S.M.A.R.T. short self-test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome r = Call(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.description) + "\n" + kDone + "  [100%]\nFinished\n");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Subcommands("sim:sat"), std::vector<uint8_t>{c.subcommand});
    }
}

TEST_F(SelfTestCommand, TheDrivesVerdictIsTheExitCode) {
    const Outcome r = Call({"sim:bad", "--short"});
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.out,
              "S.M.A.R.T. short self-test\nSelf-test execution status : error with read element failed  "
              "[70%]\nFinished\n");
}

TEST_F(SelfTestCommand, ATestTheDriveRefusesDidNotRun) {
    // The drive offers the short test but refuses to start it.
    const Outcome failing = Call({"sim:fail", "--short"});
    EXPECT_EQ(failing.code, 1);
    EXPECT_EQ(failing.out, "S.M.A.R.T. short self-test\nCannot start this test\n" + kDone + "  [100%]\nError\n");
    EXPECT_EQ(failing.err, "selftest: the short self-test did not run on sim:fail\n");
    EXPECT_EQ(Subcommands("sim:fail"), std::vector<uint8_t>{1});

    // A test the drive does not offer is not sent, as the desktop greys its button: the
    // captured drive has no conveyance self-test (SMART byte 367 is 1D), a SCSI disk no ATA self-tests.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } refused[] = {
        {{"sim:st", "--conveyance"}, "selftest: sim:st reports no conveyance self-test; nothing was sent\n"},
        {{"sim:sas", "--extended"}, "selftest: sim:sas reports no extended self-test; nothing was sent\n"},
    };
    for (const auto& c : refused) {
        const Outcome r = Call(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "Cannot start this test\n");
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(Subcommands(c.args[0]).empty());
    }
    const Outcome abort = Call({"sim:sas", "--abort"});
    EXPECT_EQ(abort.code, 1);
    EXPECT_EQ(abort.err, "selftest: sim:sas reports no self-tests; nothing was sent\n");

    const Outcome missing = Call({"sim:none", "--short"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("selftest: no disk sim:none"), std::string::npos) << missing.err;
}

TEST_F(SelfTestCommand, AbortSendsTheAbortSubcommand) {
    const Outcome r = Call({"sim:sat", "--abort"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "self-test abort: done\n");
    EXPECT_EQ(Subcommands("sim:sat"), std::vector<uint8_t>{127});

    const Outcome failed = Call({"sim:fail", "abort"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("selftest: self-test abort failed on sim:fail: "), std::string::npos) << failed.err;
}

TEST_F(SelfTestCommand, ArgumentErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"sim:sat"},
                                                                  {"--short"},
                                                                  {"sim:sat", "--quick"},
                                                                  {"sim:sat", "--short", "--abort"},
                                                                  {"sim:sat", "--short", "--extended"},
                                                                  {"sim:sat", "sim:st", "--short"},
                                                                  {"sim:sat", "-s"}}) {
        const Outcome r = Call(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(test::AtaCommands("sim:sat").empty()) << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace kv::cli
