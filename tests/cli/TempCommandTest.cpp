// temp of kelvora-cli on simulated drives: the temperatures the monitor
// shows, from SMART attributes and from both SCSI log pages.
#include <gtest/gtest.h>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

// Shared by [sas] and [ie], so those two SCSI drives differ only in their temperature keys. It has
// to stand above kDrives, which reads it while both are initialised in order of definition.
const std::string kSas = "bus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n";
// Each section is set up for one expected result: 7 degrees must print as 07, and [ie] turns the
// temperature page off, so its 42 and its trip point of 60 have to come by the other log page.
const std::string kDrives =
    "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\nsectors = 64\ntemperature = 7\n"
    "[st]\npath = sim:st\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " +
    Blob("ST9100821AS--3.CME") + "\n" + "[intel]\npath = sim:intel\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " +
    Blob("INTEL_SSDSA2CW120G3--4PC10302") + "\n" + "[sas]\npath = sim:sas\n" + kSas + "temperature = 40\n" +
    "[ie]\npath = sim:ie\n" + kSas + "temperature_page = no\ntemperature = 42\ntrip_point = 60\n" +
    "[gen]\npath = sim:gen\nbus = NVME\nkind = generic\nsectors = 64\n";

class TempCommand : public SimDrivesTest {
protected:
    TempCommand() { UseDrives(kDrives); }
    // Hides the base Call and binds it to RunTemp, so a test passes only the arguments.
    Outcome Call(std::vector<std::string> args) { return SimDrivesTest::Call(RunTemp, std::move(args)); }
};

// A drive without a temperature and a drive that cannot be read both give code 1 and an empty out;
// only the message tells them apart.
TEST_F(TempCommand, TemperaturesOfEachKindOfDrive) {
    const struct {
        const char* dev;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"sim:sat", 0, "HDA 07 C\n", ""},
        {"sim:st", 0, "HDA 34 C  Air 34 C\n", ""},  // attributes 190 and 194
        {"sim:sas", 0, "HDA 40 C  Air 65 C\n", ""},
        {"sim:ie", 0, "HDA 42 C  Air 60 C\n", ""},
        {"sim:intel", 1, "", "temp: sim:intel reports no temperature\n"},
        {"sim:gen", 1, "", "temp: cannot read the temperatures of sim:gen\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dev);
        const Outcome r = Call({c.dev});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Code 2 marks a wrong command line, as against 1 for a drive that gives no temperature. The
// --watch value must be present, not zero and without a unit: 5s is refused, not read as 5.
TEST_F(TempCommand, ArgumentErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"sim:sat", "--watch"},
                                                                  {"sim:sat", "--watch", "0"},
                                                                  {"sim:sat", "--watch", "5s"},
                                                                  {"sim:sat", "sim:st"},
                                                                  {"sim:sat", "--every", "5"}}) {
        const Outcome r = Call(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace kv::cli
