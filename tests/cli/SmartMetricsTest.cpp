// smart --all --prometheus FILE on simulated drives: every drive in the file,
// health where it could be read, unread drives marked, the file replaced whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

const std::string kDrives =
    "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " + Blob("ST320410A--3.39") + "\n" +
    "[nosmart]\npath = sim:nosmart\nbus = IDE\nkind = ata\nsectors = 64\nata_fail = B0:D0\nata_data = " +
    Blob("ST320410A--3.39") + "\n" +
    "[nvme]\npath = sim:nvme\nbus = NVM\nkind = nvme\nsectors = 2048\nmodel = Odd \"NVMe\\ Drive\nserial = N1\n"
    "temperature = 50\ncritical_warning = 0x04\nmedia_errors = 3\n"
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\n";

class SmartMetrics : public SimDrivesTest {
protected:
    SmartMetrics() { UseDrives(kDrives); }

    int Call(std::vector<std::string> args) {
        Outcome r = SimDrivesTest::Call(RunSmart, std::move(args));
        out_ = std::move(r.out);
        err_ = std::move(r.err);
        return r.code;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The value of the first sample whose line starts with head; "absent" when there is none.
    static std::string ValueOf(const std::string& text, const std::string& head) {
        const size_t at = text.find("\n" + head);
        if (at == std::string::npos) return "absent";
        const size_t value = text.find("} ", at) + 2;
        return text.substr(value, text.find('\n', value) - value);
    }

    std::string out_, err_;
};

TEST_F(SmartMetrics, EveryDriveWithWhatCouldBeRead) {
    const std::string file = (dir_.path() / "kelvora.prom").string();
    std::ofstream(file) << "stale\n";
    ASSERT_EQ(Call({"--all", "--prometheus", file}), 0) << err_;
    const std::string text = Read(file);
    EXPECT_EQ(text.find("stale"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    EXPECT_TRUE(out_.empty()) << out_;
    for (const char* line : {
             // The captured Seagate: 5 reallocated sectors make it yellow; 40 C.
             "kelvora_health_verdict{device=\"sim:sat\",serial=\"",
             "kelvora_smart_attribute_raw{device=\"sim:sat\",serial=\"",
             ",id=\"5\",name=\"Reallocation Sector Count\"} 5\n",
             ",id=\"194\",name=\"HDA Temperature\"} ",
             // The NVMe drive: its model's quote and backslash escaped, its warning and errors as numbers.
             "model=\"Odd \\\"NVMe\\\\ Drive\"",
             "kelvora_nvme_critical_warning{device=\"sim:nvme\",serial=\"N1\"} 4\n",
             "kelvora_nvme_media_errors_total{device=\"sim:nvme\",serial=\"N1\"} 3\n",
             "kelvora_temperature_celsius{device=\"sim:nvme\",serial=\"N1\"} 50\n",
             "kelvora_health_verdict{device=\"sim:nvme\",serial=\"N1\"} 2\n",
             // A drive whose SMART read fails is in the file as unread.
             "kelvora_health_read{device=\"sim:nosmart\",serial=\"",
             "kelvora_drive_info{device=\"sim:sas\"",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(ValueOf(text, "kelvora_temperature_celsius{device=\"sim:sat\""), "40");
    EXPECT_EQ(ValueOf(text, "kelvora_health_verdict{device=\"sim:sat\""), "1");
    EXPECT_EQ(ValueOf(text, "kelvora_health_read{device=\"sim:sat\""), "1");
    EXPECT_EQ(ValueOf(text, "kelvora_health_read{device=\"sim:nosmart\""), "0");
    EXPECT_EQ(ValueOf(text, "kelvora_health_verdict{device=\"sim:nosmart\""), "absent");
    // The SAS disk's log pages give its verdict, and no attributes.
    EXPECT_EQ(ValueOf(text, "kelvora_health_verdict{device=\"sim:sas\""), "0");
    EXPECT_EQ(ValueOf(text, "kelvora_smart_attribute_raw{device=\"sim:sas\""), "absent");
    // Each family is introduced once, its samples together.
    for (const char* family : {"kelvora_drive_info", "kelvora_health_read", "kelvora_smart_attribute_raw"}) {
        const std::string type = std::string("# TYPE ") + family + " ";
        const size_t first = text.find(type);
        EXPECT_NE(first, std::string::npos) << family;
        EXPECT_EQ(text.find(type, first + 1), std::string::npos) << family;
    }
    EXPECT_NE(err_.find("smart: sim:nosmart: SMART Error : "), std::string::npos) << err_;
}

TEST_F(SmartMetrics, FileNotWrittenIsAFailure) {
    EXPECT_EQ(Call({"--all", "--prometheus", (dir_.path() / "no" / "such" / "kelvora.prom").string()}), 1);
    EXPECT_NE(err_.find("smart: cannot write "), std::string::npos) << err_;
}

TEST_F(SmartMetrics, ArgumentErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--all"},
        {"--prometheus", "x.prom"},
        {"--all", "--prometheus"},
        {"sim:sat", "--all", "--prometheus", "x.prom"},
        {"--all", "--json", "--prometheus", "x.prom"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Call(args), 2) << args.size();
        EXPECT_FALSE(err_.empty());
    }
}

}  // namespace
}  // namespace kv::cli
