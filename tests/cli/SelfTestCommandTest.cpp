// selftest of kelvora-cli on simulated drives: the subcommand that reaches the
// drive, failures with their wording, argument errors.
#include <gtest/gtest.h>

#include "cli/Commands.h"
#include "platform/sim/SimJournal.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

const std::string kDrives =
    "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " + Blob("ST320410A--3.39") + "\n" +
    "[fail]\npath = sim:fail\nbus = IDE\nkind = ata\nsectors = 64\nata_fail = B0:D4\nata_data = " +
    Blob("ST320410A--3.39") + "\n" +
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n"
    // The captured drive offers no conveyance test; this made-up one does (SMART byte 367 = 0x7B).
    "[made]\npath = sim:made\nbus = SCS\nkind = sat\nsectors = 64\noffline_capability = 0x7B\n";

struct Outcome {
    int code;
    std::string out, err;
};

class SelfTestCommand : public ::testing::Test {
protected:
    SelfTestCommand() {
        options_.simFile = dir_.Write("drives.ini", kDrives);
        options_.settingsFile = dir_.Write("main.ini", "");
    }
    ~SelfTestCommand() override { platform::SetActiveProvider(platform::MachineProvider()); }

    Outcome Call(std::vector<std::string> args) {
        platform::sim::ClearCommandJournals();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = RunSelfTest(std::move(args), options_);
        Outcome r{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
        return r;
    }

    test::TempDir dir_;
    SessionOptions options_;
};

TEST_F(SelfTestCommand, SendsSmartExecuteOfflineWithTheSubcommand) {
    struct Case {
        const char* path;
        const char* word;
        uint8_t subcommand;
        const char* printed;
    };
    const Case cases[] = {
        {"sim:sat", "short", 1, "short self-test: started"},
        {"sim:sat", "extended", 2, "extended self-test: started"},
        {"sim:made", "conveyance", 3, "conveyance self-test: started"},
        {"sim:sat", "abort", 127, "self-test abort: done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const Outcome r = Call({c.path, c.word});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.printed) + "\n");
        const auto ata = test::AtaCommands(c.path);
        ASSERT_FALSE(ata.empty());
        EXPECT_EQ(ata.back().carrier, "sat12");
        // Features D4, Sector Count 0, LBA Low the subcommand, LBA Mid/High 4F C2, Command B0.
        const std::vector<uint8_t> want{0xD4, 0x00, c.subcommand, 0x4F, 0xC2};
        EXPECT_EQ(std::vector<uint8_t>(ata.back().bytes.begin(), ata.back().bytes.begin() + 5), want);
        EXPECT_EQ(ata.back().bytes[6], 0xB0);
    }
}

TEST_F(SelfTestCommand, FailuresAreReportedWithTheirCause) {
    const Outcome aborted = Call({"sim:fail", "short"});
    EXPECT_EQ(aborted.code, 1);
    EXPECT_EQ(aborted.out, "");
    EXPECT_NE(aborted.err.find("selftest: short self-test failed on sim:fail: " +
                               platform::ErrorText(platform::kErrorIo)),
              std::string::npos)
        << aborted.err;
    // A SCSI disk reports no ATA self-tests: refused before anything is sent.
    const Outcome scsi = Call({"sim:sas", "extended"});
    EXPECT_EQ(scsi.code, 1);
    EXPECT_NE(scsi.err.find("selftest: sim:sas reports no extended self-test; nothing was sent"), std::string::npos)
        << scsi.err;
    EXPECT_TRUE(test::AtaCommands("sim:sas").empty());
    const Outcome missing = Call({"sim:none", "short"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("selftest: no disk sim:none"), std::string::npos) << missing.err;
}

TEST_F(SelfTestCommand, ArgumentErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"sim:sat"}, {"short"}, {"sim:sat", "quick"}, {"sim:sat", "short", "abort"},
             {"sim:sat", "--short"}, {"short", "sim:sat"}}) {
        const Outcome r = Call(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(test::AtaCommands("sim:sat").empty()) << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace kv::cli
