// identify, smart, defects and features of kelvora-cli on simulated drives.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "tests/cli/CommandTestSupport.h"
#include "cli/ReportFiles.h"
#include "platform/sim/SimJournal.h"
#include "support/SimDiskSet.h"
#include "support/TempDir.h"

namespace kv::cli {
namespace {

using test::Blob;

// Calls the identify, smart, defects and features commands in this process on the drives described
// here, and checks exit codes, printed text, report files and the ATA commands that reached a
// drive. The fixture writes these sections to a drives file for each test, and Call empties the
// command journals before running a command, so a journal holds only what the latest call sent.
// The sections differ in bus, kind and built-in failures so that a test can pick the transport or
// fault it needs by path. Throughout, exit code 2 means the options were refused and 1 that the
// disk or a file failed the request.
const std::string kDrives =
    "[sat]\npath = sim:sat\nbus = SCS\nkind = sat\nsectors = 64\nata_data = " + Blob("ST320410A--3.39") + "\n" +
    "[usb]\npath = sim:usb\nbus = USB\nkind = bridge-jmicron\nsectors = 64\nata_data = " +
    Blob("INTEL_SSDSA2CW120G3--4PC10302") + "\n" +
    "[fail]\npath = sim:fail\nbus = IDE\nkind = ata\nsectors = 64\nata_fail = EF, E2\nata_data = " +
    Blob("ST320410A--3.39") + "\n" +
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n"
    "glist = 8005, 16003\nplist = 1000\n"
    "[hot]\npath = sim:hot\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\nlog_pages = all\n"
    "temperature = 63\n"
    "[reader]\npath = sim:reader\nbus = USB\nkind = card-reader\nno_length = yes\n"
    "[nvme]\npath = sim:nvme\nbus = NVM\nkind = generic\nsectors = 64\n";

class DriveCommands : public SimDrivesTest {
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets freshly written
    // drive and settings files.
    DriveCommands() { UseDrives(kDrives); }
};

TEST_F(DriveCommands, IdentifyNamesTheTransport) {
    struct Case {
        const char* path;
        const char* transport;
        const char* diskType;
        const char* model;
    };
    const Case cases[] = {
        {"sim:sat", "ATA behind SCSI, SAT ATA PASS-THROUGH (12)", "0x105", "ST320410A"},
        {"sim:usb", "USB bridge, JMicron-style (0xDF)", "0x204", "INTEL SSDSA2CW120G3"},
        {"sim:fail", "ATA, ATA pass-through", "0x103", "ST320410A"},
        {"sim:sas", "SCSI commands", "0x401", "SEAGULL SIM SAS DISK"},
        {"sim:reader", "USB, removable medium", "0x205", "Generic Card Reader-No media"},
        {"sim:nvme", "none, sector access only", "0xF01", "Unknown"},
    };
    // Each drive is identified twice, as text and as JSON, so the two forms cannot drift apart in
    // transport or disk type.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome text = Call(RunIdentify, {c.path});
        EXPECT_EQ(text.code, 0);
        // The text form joins both values, as in "SCSI commands (DiskType 0x401)", so the match
        // also proves that they stand together.
        EXPECT_NE(text.out.find(std::string(c.transport) + " (DiskType " + c.diskType + ")"), std::string::npos)
            << text.out;
        const Outcome json = Call(RunIdentify, {c.path, "--json"});
        // An assertion rather than an expectation, because the output is parsed next and the
        // parser throws on text that is not JSON.
        ASSERT_EQ(json.code, 0);
        const auto j = nlohmann::json::parse(json.out);
        EXPECT_EQ(j["transport"], c.transport);
        EXPECT_EQ(j["diskType"], c.diskType);
        EXPECT_EQ(j["model"], c.model);
    }
}

TEST_F(DriveCommands, IdentifyShowsFlagsAndTheAtaFeatureState) {
    const Outcome r = Call(RunIdentify, {"sim:usb", "--json"});
    ASSERT_EQ(r.code, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["serial"], "CVPR109301UZ120LGN");
    EXPECT_EQ(j["flags"]["SSD"], true);
    EXPECT_EQ(j["flags"]["conveyanceTest"], true);
    EXPECT_EQ(j["flags"]["AAM"], false);
    ASSERT_TRUE(j.contains("ataState"));
    EXPECT_FALSE(j.contains("identityError"));
    // A SCSI disk has no ATA identity to show.
    const auto sas = nlohmann::json::parse(Call(RunIdentify, {"sim:sas", "--json"}).out);
    EXPECT_FALSE(sas.contains("ataState"));
    EXPECT_EQ(sas["flags"]["SCSIFeatures"], true);
}

TEST_F(DriveCommands, IdentifyArgumentErrors) {
    // A missing path and an unknown option are both wrong usage (2), while a well-formed path that
    // names no drive is a failed request (1).
    EXPECT_EQ(Call(RunIdentify, {}).code, 2);
    EXPECT_EQ(Call(RunIdentify, {"sim:sat", "--bogus"}).code, 2);
    const Outcome missing = Call(RunIdentify, {"sim:nothing"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no disk sim:nothing"), std::string::npos);
}

TEST_F(DriveCommands, SmartRawDumpsBothSectors) {
    const Outcome r = Call(RunSmart, {"sim:sat", "--raw"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The dump begins with the first bytes of the captured SMART data sector.
    std::ifstream in(Blob("ST320410A--3.39"), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    size_t at = 0;
    // The capture is a run of chunks: a four-byte tag, a four-byte big-endian length, then the
    // data. Length bytes 00 00 02 00 mean 512, so the next tag lies 8 + 512 = 520 bytes on. The
    // walk ends only at an SMDT tag, so the capture used here must contain one.
    while (std::string(b.begin() + long(at), b.begin() + long(at + 4)) != "SMDT")
        at += 8 + (size_t(b[at + 4]) << 24 | size_t(b[at + 5]) << 16 | size_t(b[at + 6]) << 8 | b[at + 7]);
    char first[64];
    // The data starts eight bytes after the tag, past tag and length. Four bytes at offset 0000
    // are enough to show that the dump starts at the data and not at the chunk header.
    std::snprintf(first, sizeof first, "0000: %02X %02X %02X %02X", b[at + 8], b[at + 9], b[at + 10], b[at + 11]);
    EXPECT_NE(r.out.find(std::string("SMART data:\n") + first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SMART thresholds:\n0000: "), std::string::npos);
    // Offset 0x1F0 is 496, the last row of 16 bytes in a 512-byte sector, so its presence shows
    // that a dump runs to the end of a sector.
    EXPECT_NE(r.out.find("01F0: "), std::string::npos);
}

TEST_F(DriveCommands, SmartTableNamesAndStates) {
    const Outcome r = Call(RunSmart, {"sim:sat"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The captured ST320410A: names from the Seagate table, 5 reallocated sectors marked.
    for (const char* line :
         {"Num  Attribute", "001  Raw Read Error Rate", "005  Reallocation Sector Count", "0000000000-0005", "yellow",
          "194  HDA Temperature", "40 C", "temperature: 40 C", "verdict: yellow", "self-test execution status: 0x"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The search is case-sensitive and covers the whole output: no attribute may be marked RED
    // when the worst state is yellow.
    EXPECT_EQ(r.out.find("RED"), std::string::npos);
}

TEST_F(DriveCommands, SmartJsonXmlAndHtmlAreTheOneReport) {
    const std::string xml = dir_ / "smart.xml", html = dir_ / "smart.html";
    if (!CanRenderHtml()) {
        // Builds without libxslt refuse --html before touching the drive.
        const Outcome refused = Call(RunSmart, {"sim:usb", "--html", html});
        EXPECT_EQ(refused.code, 2);
        EXPECT_NE(refused.err.find("XSLT"), std::string::npos) << refused.err;
        // Call cleared the journal just before the command ran, so an empty one proves that the
        // refusal came before any command was sent.
        EXPECT_TRUE(test::Journal("sim:usb").empty());
        return;
    }
    // All three forms are requested in a single run, so the checks below compare outputs of the
    // same reading.
    const Outcome r = Call(RunSmart, {"sim:usb", "--json", "--xml", xml, "--html", html});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["app"], "KELVORA v4.0");
    EXPECT_EQ(j["isSSD"], "1");
    EXPECT_EQ(j["verdict"], "good");
    // Asserted before the first element is used, so that a short list stops the test here.
    ASSERT_EQ(j["attributes"].size(), 19u);  // the captured Intel SSD
    EXPECT_EQ(j["attributes"][0]["Num"], "003");
    EXPECT_EQ(j["attributes"][0]["Attribute"], "Fake Spin Up Time");
    EXPECT_EQ(j["ssd"][0]["Value"], "Intel");
    // Opened in binary mode so that the carriage return in the expected first line is not
    // translated away on Windows.
    std::ifstream xin(xml, std::ios::binary);
    const std::string xmlText((std::istreambuf_iterator<char>(xin)), {});
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the file
    // starts with this text. The style sheet named here differs by report: SMART.xslt for ATA
    // health, other names for identity, SCSI and defect reports.
    EXPECT_EQ(xmlText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"SMART.xslt\"?>\r\n<KelvoraReport", 0), 0u);
    EXPECT_NE(xmlText.find("Attribute=\"Media Wearout Indicator (Life Left)\" Value=\"100%\""), std::string::npos);
    std::ifstream hin(html, std::ios::binary);
    const std::string htmlText((std::istreambuf_iterator<char>(hin)), {});
    EXPECT_NE(htmlText.find("<table"), std::string::npos);
    EXPECT_NE(htmlText.find("Media Wearout Indicator (Life Left)"), std::string::npos);
    EXPECT_NE(htmlText.find("INTEL SSDSA2CW120G3"), std::string::npos);
}

TEST_F(DriveCommands, IdentifyWritesTheIdentityReport) {
    const std::string xml = dir_ / "id.xml", html = dir_ / "id.html";
    std::vector<std::string> args{"sim:sat", "--xml", xml};
    // A build that cannot render HTML answers --html with code 2, which would also lose the XML
    // checks, so the option is added only where it works.
    if (CanRenderHtml()) args.insert(args.end(), {"--html", html});
    const Outcome r = Call(RunIdentify, args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream xin(xml, std::ios::binary);
    const std::string xmlText((std::istreambuf_iterator<char>(xin)), {});
    EXPECT_EQ(xmlText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"IDEID.xslt\"?>\r\n", 0), 0u);
    EXPECT_NE(xmlText.find("<Main Name=\"LBA Support\" Value=\"Yes\"/>"), std::string::npos) << xmlText;
    if (CanRenderHtml()) {
        std::ifstream hin(html, std::ios::binary);
        const std::string htmlText((std::istreambuf_iterator<char>(hin)), {});
        EXPECT_NE(htmlText.find("LBA Support"), std::string::npos);
    }
    // A SCSI disk's identity report comes from its mode pages.
    const Outcome sas = Call(RunIdentify, {"sim:sas", "--xml", dir_ / "sas.xml"});
    EXPECT_EQ(sas.code, 0) << sas.err;
    std::ifstream sin(dir_ / "sas.xml", std::ios::binary);
    const std::string sasText((std::istreambuf_iterator<char>(sin)), {});
    EXPECT_EQ(sasText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"SCSIID.xslt\"?>\r\n", 0), 0u);
    // Eight heads is also the figure by which the physical defect addresses in the Defects test
    // work out.
    EXPECT_NE(sasText.find("<Main Name=\"Physical Heads #\" Value=\"8\"/>"), std::string::npos) << sasText;
    // A disk with neither has no identity report; nothing is written.
    const Outcome nvme = Call(RunIdentify, {"sim:nvme", "--xml", dir_ / "nvme.xml"});
    EXPECT_EQ(nvme.code, 1);
    // The stream is good only if the file could be opened, so this checks that the failed command
    // left no file behind.
    EXPECT_FALSE(std::ifstream(dir_ / "nvme.xml").good());
}

TEST_F(DriveCommands, ReportOptionErrors) {
    // In this call and the two like it, the option stands last with no file name after it. The
    // --raw and --json pair is refused because the two ask for different output.
    EXPECT_EQ(Call(RunSmart, {"sim:sat", "--xml"}).code, 2);
    EXPECT_EQ(Call(RunSmart, {"sim:sat", "--html"}).code, 2);
    EXPECT_EQ(Call(RunSmart, {"sim:sat", "--raw", "--json"}).code, 2);
    EXPECT_EQ(Call(RunIdentify, {"sim:sat", "--xml"}).code, 2);
    // The folder "no/such" does not exist, so the options are valid and the failure comes only
    // when the report is written: code 1, not 2.
    const Outcome unwritable = Call(RunSmart, {"sim:sat", "--xml", dir_ / "no/such/folder.xml"});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

TEST_F(DriveCommands, SmartOnADiskWithoutAtaTransportFails) {
    const Outcome nvme = Call(RunSmart, {"sim:nvme", "--raw"});
    EXPECT_EQ(nvme.code, 1);
    EXPECT_NE(nvme.err.find("SMART READ DATA failed: this disk has no transport that carries the command"),
              std::string::npos)
        << nvme.err;
    // A SCSI disk's health is in its log pages; it has no ATA SMART sectors to dump.
    const Outcome sas = Call(RunSmart, {"sim:sas", "--raw"});
    EXPECT_EQ(sas.code, 1);
    EXPECT_NE(sas.err.find("sim:sas is a SCSI disk: it has log pages, not ATA SMART sectors"), std::string::npos)
        << sas.err;
    const Outcome report = Call(RunSmart, {"sim:nvme"});
    EXPECT_EQ(report.code, 1);
    EXPECT_FALSE(report.err.empty());
    // A failed report must leave standard output empty, so that a script reading it never takes
    // part of a report for a whole one.
    EXPECT_TRUE(report.out.empty());
}

TEST_F(DriveCommands, SmartOfAScsiDiskIsItsLogPages) {
    const Outcome text = Call(RunSmart, {"sim:hot"});
    ASSERT_EQ(text.code, 0) << text.err;
    // The 63 degrees come from the drive's section in kDrives. Page numbers are printed in decimal
    // with three digits: 013 is the SCSI temperature page 0Dh, and 003 the read error counter
    // page.
    for (const char* want : {"013  000   Current temperature", "63C  RED", "temperature: 63 C", "verdict: red",
                             "003  006   Count of LBAs with hard read errors"})
        EXPECT_NE(text.out.find(want), std::string::npos) << want << "\n" << text.out;
    const Outcome json = Call(RunSmart, {"sim:hot", "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["temperature"], 63);
    EXPECT_EQ(j["verdict"], "red");
    EXPECT_EQ(j["parameters"][0]["Page"], "001");
    const std::string xml = dir_ / "scsi-smart.xml";
    const Outcome file = Call(RunSmart, {"sim:hot", "--xml", xml});
    ASSERT_EQ(file.code, 0) << file.err;
    // With --xml alone the report goes to the file and nothing is printed.
    EXPECT_TRUE(file.out.empty());
    std::ifstream in(xml, std::ios::binary);
    const std::string xmlText((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(xmlText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"SMART_SCSI.xslt\"?>\r\n", 0), 0u);
    EXPECT_NE(xmlText.find("<Property Page=\"013\" Param=\"000\""), std::string::npos);
}

TEST_F(DriveCommands, Defects) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;  // part of standard output
        const char* err;  // part of standard error
    };
    // The physical addresses follow from 1000 sectors per track and 8 heads, or 8000 sectors per
    // cylinder, with sectors counted from 0. LBA 8005 is 1 x 8000 + 0 x 1000 + 5, so cylinder 1,
    // head 0, sector 5; LBA 1000 is cylinder 0, head 1, sector 0. The primary list is available
    // only in physical form, and naming no list or both lists is wrong usage.
    const Case cases[] = {
        {{"sim:sas", "--grown"}, 0, "G-List: 2 defect(s)\n0001  LBA 8005\n0002  LBA 16003\n", ""},
        {{"sim:sas", "--grown", "--physical"}, 0, "0001  cylinder 1  head 0  sector 5\n", ""},
        {{"sim:sas", "--primary", "--physical"}, 0, "P-List: 1 defect(s)\n0001  cylinder 0  head 1  sector 0\n", ""},
        {{"sim:hot", "--grown"}, 0, "G-List: 0 defect(s)\n", ""},
        {{"sim:sas", "--primary"}, 1, "", "defects: Canot show P-list in Logical Format\n"},
        {{"sim:sat", "--grown"}, 1, "", "sim:sat is not a SCSI disk"},
        {{"sim:sas"}, 2, "", "one list, --grown or --primary"},
        {{"sim:sas", "--grown", "--primary"}, 2, "", "one list, --grown or --primary"},
    };
    for (const auto& c : cases) {
        // The trace shows the second argument where there is one, since the path alone hardly
        // tells the cases apart.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        const Outcome r = Call(RunDefects, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // An empty expected text is found at position 0 in any output, so a case with "" leaves
        // that stream unchecked.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    const std::string xml = dir_ / "defects.xml", html = dir_ / "defects.html";
    std::vector<std::string> args{"sim:sas", "--grown", "--physical", "--xml", xml};
    if (CanRenderHtml()) args.insert(args.end(), {"--html", html});
    const Outcome r = Call(RunDefects, args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(xml, std::ios::binary);
    const std::string xmlText((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(xmlText.rfind("<?xml-stylesheet type=\"text/xsl\" href=\"DEFECTSP.xslt\"?>\r\n", 0), 0u);
    EXPECT_NE(xmlText.find("list=\"G-List\""), std::string::npos);
    // The second grown defect, LBA 16003, is 2 x 8000 + 3: cylinder 2, head 0, sector 3.
    EXPECT_NE(xmlText.find("<Record Num=\"0002\" Cylinder=\"2\" Head=\"0\" Sector=\"3\"/>"), std::string::npos)
        << xmlText;
    if (CanRenderHtml()) {
        std::ifstream hin(html, std::ios::binary);
        const std::string htmlText((std::istreambuf_iterator<char>(hin)), {});
        EXPECT_NE(htmlText.find("G-List: 2 defect(s), physical"), std::string::npos) << htmlText;
    }
}

TEST_F(DriveCommands, FeaturesSendTheirWords) {
    struct Case {
        std::vector<std::string> options;
        std::vector<uint8_t> taskFile;  // Features, Sector Count, ..., Command of the last command at the drive
    };
    // Non-zero levels go into Sector Count unchanged, so 128 becomes 0x80 and 254 becomes 0xFE.
    // For AAM and APM, 0 does not mean level zero: it selects the disabling subcommand, 0xC2
    // instead of 0x42 and 0x85 instead of 0x05. The standby timer has no such subcommand; its 0 is
    // sent as a count of 0 with the same command 0xE3. The last case gives two options and expects
    // the spin-up command 0x10, so the AAM setting must have been sent before it.
    const Case cases[] = {
        {{"--aam", "128"}, {0x42, 0x80, 0, 0, 0, 0xA0, 0xEF}},
        {{"--aam", "0"}, {0xC2, 0x00, 0, 0, 0, 0xA0, 0xEF}},
        {{"--apm", "254"}, {0x05, 0xFE, 0, 0, 0, 0xA0, 0xEF}},
        {{"--apm", "0"}, {0x85, 0x00, 0, 0, 0, 0xA0, 0xEF}},
        {{"--pm", "241"}, {0x00, 0xF1, 0, 0, 0, 0xA0, 0xE3}},
        {{"--pm", "0"}, {0x00, 0x00, 0, 0, 0, 0xA0, 0xE3}},
        {{"--spindown"}, {0, 0, 0, 0, 0, 0xA0, 0xE2}},
        {{"--aam", "200", "--spinup"}, {0, 0, 0, 0, 0, 0xA0, 0x10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args{"sim:usb"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome r = Call(RunFeatures, args);
        EXPECT_EQ(r.code, 0) << r.err;
        const auto ata = test::AtaCommands("sim:usb");
        // Asserted because back() on an empty journal is undefined.
        ASSERT_FALSE(ata.empty());
        EXPECT_EQ(ata.back().carrier, "jmicron");
        // Only the first seven bytes are compared, the task file from Features to Command;
        // whatever the journal entry holds after them is ignored.
        EXPECT_EQ(std::vector<uint8_t>(ata.back().bytes.begin(), ata.back().bytes.begin() + 7), c.taskFile);
    }
    // Standby timer values from 241 up count in steps of 30 minutes, (241 - 240) x 30 = 30, so the
    // printed time is worked out from the value rather than copied.
    EXPECT_NE(Call(RunFeatures, {"sim:usb", "--pm", "241"}).out.find("standby timer 30 min: done"), std::string::npos);
}

TEST_F(DriveCommands, FeatureFailuresAreReported) {
    // This drive is set to fail commands EF and E2, the ones behind --aam and --spindown. The
    // spin-up command 0x10 is not on that list, so its absence from the output shows that the run
    // stopped at the first failure.
    const Outcome aam = Call(RunFeatures, {"sim:fail", "--aam", "128", "--spinup"});
    EXPECT_EQ(aam.code, 1);
    EXPECT_NE(aam.err.find("AAM level 128 failed on sim:fail: " + platform::ErrorText(platform::kErrorIo)),
              std::string::npos)
        << aam.err;
    EXPECT_EQ(aam.out.find("spin up"), std::string::npos);  // nothing after the failure
    const Outcome down = Call(RunFeatures, {"sim:fail", "--spindown"});
    EXPECT_EQ(down.code, 1);
    // A disk whose transport cannot carry SET FEATURES.
    const Outcome sas = Call(RunFeatures, {"sim:sas", "--apm", "1"});
    EXPECT_EQ(sas.code, 1);
    EXPECT_NE(sas.err.find("this disk has no transport that carries the command (code 0x1)"), std::string::npos)
        << sas.err;
    // START STOP UNIT reaches the SCSI disk.
    EXPECT_EQ(Call(RunFeatures, {"sim:sas", "--spindown"}).code, 0);
}

TEST_F(DriveCommands, FeatureArgumentErrors) {
    // In order: no option at all, an option where the path belongs, a timer value that is refused
    // although --apm accepts the same 254, a level too large for one byte, a missing value, a
    // value that is not a number, and an unknown option.
    for (const auto& args : std::vector<std::vector<std::string>>{{"sim:usb"},
                                                                  {"--aam", "128"},
                                                                  {"sim:usb", "--pm", "254"},
                                                                  {"sim:usb", "--aam", "256"},
                                                                  {"sim:usb", "--apm"},
                                                                  {"sim:usb", "--aam", "x"},
                                                                  {"sim:usb", "--fast"}}) {
        EXPECT_EQ(Call(RunFeatures, args).code, 2) << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace kv::cli
