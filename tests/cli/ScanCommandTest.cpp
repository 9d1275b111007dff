// kelvora-cli scan on simulated drives: the report file gets every log line as
// the test runs while the terminal shows a bounded number, and the final line
// carries the speed of the whole test.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "platform/Device.h"
#include "support/TempDir.h"
#include "tasks/TLogTail.h"

namespace kv::cli {
namespace {

class ScanCommand : public SimDrivesTest {
protected:
    void Drive(const std::string& keys) { UseDrives("[d]\npath = sim:d\nbus = NVM\nkind = generic\n" + keys); }
    Outcome Scan(std::vector<std::string> args) { return Call(RunScan, std::move(args)); }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST_F(ScanCommand, EveryBadBlockReachesTheReportWhileTheTerminalShowsABoundedNumber) {
    const int bad = static_cast<int>(kLogTailLines) + 500;
    Drive("sectors = " + std::to_string(bad + 100) + "\nbad = 0-" + std::to_string(bad - 1) + "\n");
    const std::string report = dir_ / "scan.xml";
    const Outcome r = Scan({"sim:d", "--mode", "verify", "--block", "1", "--report", report});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string xml = Read(report);
    EXPECT_EQ(CountOf(xml, "Bad block found, start LBA : "), static_cast<size_t>(bad));
    // In block order, the last one included, and the document is closed.
    EXPECT_LT(xml.find("\"Bad block found, start LBA : 0\""), xml.find("\"Bad block found, start LBA : 1\""));
    EXPECT_NE(xml.find("\"Bad block found, start LBA : " + std::to_string(bad - 1) + "\""), std::string::npos);
    const std::string end = "</KelvoraReport>\r\n";
    ASSERT_GE(xml.size(), end.size());
    EXPECT_EQ(xml.substr(xml.size() - end.size()), end);

    EXPECT_LE(CountOf(r.out, "Bad block found"), kLogTailLines);
    EXPECT_NE(r.out.find("(further log lines are counted, not shown)"), std::string::npos);
    const size_t linesInReport = CountOf(xml, "<Property ");
    EXPECT_NE(r.out.find("Report written to " + report + " (" + std::to_string(linesInReport) + " log lines)"),
              std::string::npos)
        << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    EXPECT_NE(r.out.find("  Bads " + std::to_string(bad) + "\n"), std::string::npos);
}

TEST_F(ScanCommand, WithoutAReportTheTerminalSaysHowManyLinesThereWere) {
    const int bad = static_cast<int>(kLogTailLines) + 20;
    Drive("sectors = " + std::to_string(bad) + "\nbad = 0-" + std::to_string(bad - 1) + "\n");
    const Outcome r = Scan({"sim:d", "--mode", "verify", "--block", "1"});
    EXPECT_EQ(r.code, 4) << r.err;
    // The header, the states and one line per bad block; only the first ones shown.
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(r.out, found, std::regex("Log: (\\d+) lines, (\\d+) shown"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    EXPECT_GE(std::stoull(m[1]), static_cast<unsigned long long>(bad));
    EXPECT_EQ(std::stoull(m[2]), kLogTailLines);
}

TEST_F(ScanCommand, TheFinalLineShowsTheSpeedOfAFastRun) {
    // Far less than the 0.9 s of command time after which the window gets its first speed.
    Drive("sectors = 4096\n");
    const Outcome r = Scan({"sim:d", "--mode", "read", "--block", "64"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("100%  LBA 4095  (\\d+) KB/s"))) << r.out;
    EXPECT_GT(std::stoll(m[1]), 0);
}

}  // namespace
}  // namespace kv::cli
