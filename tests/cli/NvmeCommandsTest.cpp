// smart, selftest and temp of kelvora-cli on simulated NVMe drives: the health
// log as a table, JSON and report files with the verdict; Device Self-test to
// its result; a controller without self-test; the composite temperature.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "cli/ReportFiles.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

// Runs the smart, selftest and temp commands on one fixed set of simulated NVMe drives and checks
// the exit codes, the printed text and the written reports. The fixture installs the whole set
// before a test body starts, and each test then picks its drive by path. The settings here are
// shared by all the drives; a section adds its own keys after them, so the expected results can be
// read off the section text. This string must keep its final newline, or the next key would run
// into the last one.
const std::string kNvme = "bus = NVM\nkind = nvme\nsectors = 2048\nselftest_instant = yes\n";
// Built from kNvme during start-up, so it has to stay below it: globals in one source file are
// initialised in the order they are written. Keys belong to the section header before them.
const std::string kDrives =
    "[ok]\npath = sim:ok\n" + kNvme + "model = Good NVMe\nserial = S1\ntemperature = 50\nspare = 100\n" +
    "spare_threshold = 10\npercentage_used = 3\npower_on_hours = 4321\ntemperature_sensors = 45, 52\n" +
    "[warn]\npath = sim:warn\n" + kNvme + "critical_warning = 0x04\n" + "[spare]\npath = sim:spare\n" + kNvme +
    "spare = 5\nspare_threshold = 10\n" + "[worn]\npath = sim:worn\n" + kNvme + "percentage_used = 93\n" +
    "[used]\npath = sim:used\n" + kNvme + "percentage_used = 100\n" + "[bad]\npath = sim:bad\n" + kNvme +
    "selftest_result = 7\n" + "[notest]\npath = sim:notest\n" + kNvme + "self_test = no\nsector_size = 4096\n";

class NvmeCommands : public SimDrivesTest {
protected:
    NvmeCommands() { UseDrives(kDrives); }
};

// The JSON and the table are checked against the same expected verdict, so the two outputs cannot
// drift apart. Spare 5 under a threshold of 10 is red; wear of 93 percent is only yellow, while
// 100 percent is red.
TEST_F(NvmeCommands, VerdictFromWarningsSpareAndWear) {
    const struct {
        const char* dev;
        const char* verdict;
        const char* redRow;  // a row marked RED in the table, or none
    } cases[] = {
        {"sim:ok", "good", nullptr},
        {"sim:warn", "red", "Critical warning"},
        {"sim:spare", "red", "Available spare "},
        {"sim:worn", "yellow", nullptr},
        {"sim:used", "red", "Percentage used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dev);
        const Outcome json = Call(RunSmart, {c.dev, "--json"});
        ASSERT_EQ(json.code, 0) << json.err;
        EXPECT_EQ(nlohmann::json::parse(json.out).at("verdict"), c.verdict);
        const Outcome table = Call(RunSmart, {c.dev});
        ASSERT_EQ(table.code, 0) << table.err;
        EXPECT_NE(table.out.find(std::string("verdict: ") + c.verdict + "\n"), std::string::npos) << table.out;
        // A yellow drive takes this branch too, as only red rows carry the mark. The search is
        // case-sensitive, so a lower-case "red" in the verdict line would not count as one.
        if (!c.redRow) {
            EXPECT_EQ(table.out.find("RED"), std::string::npos) << table.out;
            continue;
        }
        const size_t row = table.out.find(c.redRow);
        ASSERT_NE(row, std::string::npos) << table.out;
        // Cuts out the one line that names the value, so a RED on another row cannot satisfy the
        // check. If no newline follows, substr stops at the end of the text.
        const std::string line = table.out.substr(row, table.out.find('\n', row) - row);
        EXPECT_NE(line.find("RED"), std::string::npos) << line;
    }
}

TEST_F(NvmeCommands, HealthLogAsJsonAndReportFiles) {
    const std::string xml = dir_ / "nvme.xml", html = dir_ / "nvme.html";
    std::vector<std::string> args{"sim:ok", "--json", "--xml", xml};
    // The HTML file is requested only where it can be rendered; the checks on its content below
    // depend on the same condition.
    if (CanRenderHtml()) args.insert(args.end(), {"--html", html});
    const Outcome r = Call(RunSmart, args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j.at("model"), "Good NVMe");
    EXPECT_EQ(j.at("serial"), "S1");
    EXPECT_EQ(j.at("temperature"), 50);
    EXPECT_EQ(j.at("temperature_sensors"), nlohmann::json::array({45, 52}));
    EXPECT_EQ(j.at("available_spare"), 100);
    EXPECT_EQ(j.at("available_spare_threshold"), 10);
    EXPECT_EQ(j.at("percentage_used"), 3);
    EXPECT_EQ(j.at("power_on_hours"), 4321);
    EXPECT_EQ(j.at("critical_warning"), 0);
    EXPECT_TRUE(j.at("critical_warnings").empty());

    std::ifstream xin(xml, std::ios::binary);
    const std::string xmlText((std::istreambuf_iterator<char>(xin)), {});
    // With a start position of 0, rfind can match only at the very beginning, so this requires the
    // stylesheet line to come first. Reading in binary mode keeps the \r\n as written.
    EXPECT_EQ(xmlText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"NVME.xslt\"?>\r\n", 0), 0u) << xmlText;
    EXPECT_NE(xmlText.find("<NVME Verdict=\"good\">"), std::string::npos) << xmlText;
    EXPECT_NE(xmlText.find("<Property Name=\"Power-on hours\" Value=\"4321\" Image=\"\"/>"), std::string::npos);
    EXPECT_NE(xmlText.find("<Feature Name=\"Device self-test\" Value=\"yes\"/>"), std::string::npos);
    if (CanRenderHtml()) {
        std::ifstream hin(html, std::ios::binary);
        const std::string htmlText((std::istreambuf_iterator<char>(hin)), {});
        EXPECT_NE(htmlText.find("Good: no critical warning"), std::string::npos) << htmlText;
        // Sensors are numbered from 1 here: number 2 is the second entry of "45, 52", hence the 52
        // C.
        EXPECT_NE(htmlText.find("Temperature sensor 2"), std::string::npos);
        EXPECT_NE(htmlText.find("52 C"), std::string::npos);
    }

    const Outcome raw = Call(RunSmart, {"sim:warn", "--raw"});
    ASSERT_EQ(raw.code, 0) << raw.err;
    // The temperature is stored low byte first: 39 01 is 0x0139, or 313 K, about 40 C. 64 is a
    // spare of 100 and 0A a threshold of 10; the section of sim:warn sets only the leading 04.
    EXPECT_NE(raw.out.find("0000: 04 39 01 64 0A"), std::string::npos) << raw.out;  // warning, 313 K, spare, threshold
}

TEST_F(NvmeCommands, SelfTestsRunToTheDrivesResult) {
    const struct {
        const char* dev;
        const char* test;
        // 0 means the test completed without error, 4 that it ran and the drive reported a
        // failure, and 1 that it could not be started.
        int code;
        const char* said;
    } cases[] = {
        {"sim:ok", "--short", 0, "Self-test execution status : Completed without error"},
        {"sim:ok", "--extended", 0, "Self-test execution status : Completed without error"},
        {"sim:bad", "--short", 4, "Self-test execution status : Completed with one or more failed segments"},
        {"sim:ok", "--conveyance", 1, "Cannot start this test"},
        {"sim:notest", "--short", 1, "Cannot start this test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dev) + " " + c.test);
        const Outcome r = Call(RunSelfTest, {c.dev, c.test});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
}

TEST_F(NvmeCommands, TemperatureIsTheCompositeOne) {
    const Outcome r = Call(RunTemp, {"sim:ok"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared, so the sensor readings of 45 and 52 on the same drive must not
    // appear beside or instead of the 50.
    EXPECT_EQ(r.out, "HDA 50 C\n");
}

}  // namespace
}  // namespace kv::cli
