// smart DEV [--xml FILE] [--html FILE] [--json] [--raw]: the SMART attribute
// report of an ATA drive (the table with names and states, JSON, the report
// files), or hex dumps of the data and threshold sectors; for an NVMe drive
// its health log the same ways; the log page report of a SCSI or SAS disk.
// smart --all --prometheus FILE: every drive's health as metrics.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/ReportFiles.h"
#include "cli/SmartMetrics.h"
#include "disk/NvmeData.h"
#include "disk/ResultText.h"
#include "disk/SmartSector.h"
#include "disk/Startup.h"
#include "platform/Text.h"
#include "reports/DriveReports.h"
#include "reports/ReportFolder.h"
#include "reports/ScsiDriveReports.h"

namespace kv::cli {

namespace {

using Sector = smart::Sector;

// Prints rows of offset, 16 hex bytes and their text. It reads 16 bytes per row without a further
// check, so the sector size must be a multiple of 16. The hex part takes 5 characters for the
// offset and 16 times 3 for the bytes, 53 in all, which fits the buffer.
void HexDump(const char* title, const Sector& s) {
    std::cout << title << ":\n";
    for (size_t row = 0; row < s.size(); row += 16) {
        char line[96];
        int n = std::snprintf(line, sizeof line, "%04zX:", row);
        for (size_t i = 0; i < 16; ++i) n += std::snprintf(line + n, sizeof line - size_t(n), " %02X", s[row + i]);
        std::cout << line << "  ";
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t c = s[row + i];
            // Bytes outside 32 to 126 become dots, so control codes in the drive's data do not
            // reach the terminal.
            std::cout << static_cast<char>(c >= 32 && c < 127 ? c : '.');
        }
        std::cout << "\n";
    }
}

// Both sectors are read before anything is printed, so a failed read of either one leaves standard
// output empty. A result other than 0 is a failure.
int RawDumps(IDisk& disk) {
    Sector data{}, thresholds{};
    if (const uint32_t rc = disk.GetSMARTAtt(data.data())) {
        std::cerr << "smart: SMART READ DATA failed: " << ResultText(disk, rc) << "\n";
        return 1;
    }
    if (const uint32_t rc = disk.GetSMARTTresh(thresholds.data())) {
        std::cerr << "smart: SMART READ THRESHOLDS failed: " << ResultText(disk, rc) << "\n";
        return 1;
    }
    std::cout << disk.Model() << "  " << disk.Serial() << "\n";
    HexDump("SMART data", data);
    HexDump("SMART thresholds", thresholds);
    return 0;
}

// The state beside the colour, as the stylesheet shows it.
const char* StateText(const std::string& image) {
    // An image that is neither of the two gives an empty State column.
    return image == reports::kRed ? "RED" : image == reports::kYellow ? "yellow" : "";
}

std::string TemperatureText(const std::optional<int>& t) { return t ? std::to_string(*t) + " C" : "not reported"; }

// Expects at least one child under the report's root: the first holds the attribute rows, and a
// second, if there is one, the SSD facts.
void PrintTable(const reports::TSmartDriveReport& r, const IDisk& disk) {
    const reports::TReportElement& body = r.root.children.front();
    std::cout << disk.Model() << "  " << disk.Serial() << "  " << disk.Firmware() << "\n";
    char line[256];
    // The heading and the rows use the same format string; change the widths in both or the
    // columns no longer line up.
    std::snprintf(line, sizeof line, "%-4s %-36s %6s %6s %6s  %-22s %s\n", "Num", "Attribute", "Value", "Worst",
                  "Thresh", "Raw", "State");
    std::cout << line;
    for (const auto& row : body.children) {
        std::snprintf(line, sizeof line, "%-4s %-36s %6s %6s %6s  %-22s %s\n", row.Get("Num").c_str(),
                      platform::TrimEnd(row.Get("Attribute")).c_str(), row.Get("Value").c_str(),
                      row.Get("Worst").c_str(), row.Get("Threshold").c_str(), platform::TrimEnd(row.Get("Raw")).c_str(),
                      StateText(row.Get("Image")));
        std::cout << line;
    }
    if (r.root.children.size() > 1) {
        std::cout << "\nSSD\n";
        for (const auto& f : r.root.children[1].children)
            std::cout << "  " << f.Get("Name") << ": " << f.Get("Value") << "\n";
    }
    // The temperature comes from the raw sector, while the verdict is worked out from the report
    // tree that the rows above were printed from.
    std::cout << "\ntemperature: " << TemperatureText(reports::SmartTemperature(r.data.data()))
              << "\nverdict: " << reports::VerdictText(reports::SmartVerdict(r.root)) << "\n";
    std::snprintf(line, sizeof line, "self-test execution status: 0x%02X\n", r.data[smart::kSelfTestStatusOffset]);
    std::cout << line;
}

// Copies one element's own attributes into a flat object. Children are not followed; callers add
// them as arrays under a key of their choice.
nlohmann::json Attributes(const reports::TReportElement& e) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : e.attributes) j[key] = value;
    return j;
}

// The counterpart of PrintTable for log pages. Its temperature is looked up in the report tree,
// not in r.data.
void PrintLogPages(const reports::TSmartDriveReport& r, const IDisk& disk) {
    std::cout << disk.Model() << "  " << disk.Serial() << "  " << disk.Firmware() << "\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-4s %-5s %-47s %18s  %s\n", "Page", "Param", "Description", "Value", "State");
    std::cout << line;
    for (const auto& row : r.root.children.front().children) {
        std::snprintf(line, sizeof line, "%-4s %-5s %-47s %18s  %s\n", row.Get("Page").c_str(),
                      row.Get("Param").c_str(), platform::TrimEnd(row.Get("Description")).c_str(),
                      row.Get("Value").c_str(), StateText(row.Get("Image")));
        std::cout << line;
    }
    std::cout << "\ntemperature: " << TemperatureText(reports::ScsiLogTemperature(r.root))
              << "\nverdict: " << reports::VerdictText(reports::SmartVerdict(r.root)) << "\n";
}

void PrintJson(const reports::TSmartDriveReport& r) {
    // Log pages get their own branch, as their rows go under "parameters" instead of "attributes"
    // and their temperature comes from the tree.
    if (r.kind == reports::TReportKind::ScsiLogPages) {
        nlohmann::json j = Attributes(r.root);
        j["parameters"] = nlohmann::json::array();
        for (const auto& row : r.root.children.front().children) j["parameters"].push_back(Attributes(row));
        const auto t = reports::ScsiLogTemperature(r.root);
        // A missing temperature is written as null, so the key is present either way and a reader
        // need not tell "absent" from "not reported".
        j["temperature"] = t ? nlohmann::json(*t) : nlohmann::json(nullptr);
        j["verdict"] = reports::VerdictText(reports::SmartVerdict(r.root));
        std::cout << j.dump(2) << "\n";
        return;
    }
    nlohmann::json j = Attributes(r.root);
    j["attributes"] = nlohmann::json::array();
    for (const auto& row : r.root.children.front().children) j["attributes"].push_back(Attributes(row));
    // Unlike the temperature, "ssd" is left out altogether when the report has no second child.
    if (r.root.children.size() > 1) {
        j["ssd"] = nlohmann::json::array();
        for (const auto& f : r.root.children[1].children) j["ssd"].push_back(Attributes(f));
    }
    const auto t = reports::SmartTemperature(r.data.data());
    j["temperature"] = t ? nlohmann::json(*t) : nlohmann::json(nullptr);
    j["verdict"] = reports::VerdictText(reports::SmartVerdict(r.root));
    std::cout << j.dump(2) << "\n";
}

// Prints the first child's rows and, when there is a second child, the features. The temperature
// and the verdict are taken from the decoded log and the report's own field, not from the rows.
void PrintNvmeTable(const reports::TNvmeDriveReport& r, const IDisk& disk) {
    std::cout << disk.Model() << "  " << disk.Serial() << "  " << disk.Firmware() << "\n";
    char line[256];
    for (const auto& row : r.root.children.front().children) {
        std::snprintf(line, sizeof line, "%-38s %-40s %s\n", row.Get("Name").c_str(), row.Get("Value").c_str(),
                      StateText(row.Get("Image")));
        std::cout << line;
    }
    if (r.root.children.size() > 1) {
        std::cout << "\nfeatures\n";
        for (const auto& f : r.root.children[1].children)
            std::cout << "  " << f.Get("Name") << ": " << f.Get("Value") << "\n";
    }
    std::cout << "\ntemperature: " << nvme::KelvinToCelsius(r.health.compositeKelvin)
              << " C\nverdict: " << reports::VerdictText(r.verdict) << "\n";
}

nlohmann::json Counter(const nvme::TCounter& c) {
    // Above 2^64 the number goes as its decimal text: JSON readers lose such numbers.
    return c.high == 0 ? nlohmann::json(c.low) : nlohmann::json(c.Decimal());
}

// Puts typed values from the decoded log beside the root's attributes. A key set here replaces an
// attribute of the same name, because the attributes are copied first.
void PrintNvmeJson(const reports::TNvmeDriveReport& r) {
    const nvme::THealthLog& h = r.health;
    nlohmann::json j = Attributes(r.root);
    j["critical_warning"] = h.criticalWarning;
    j["critical_warnings"] = nvme::CriticalWarningNames(h.criticalWarning);
    j["temperature"] = nvme::KelvinToCelsius(h.compositeKelvin);
    j["temperature_sensors"] = nlohmann::json::array();
    // A sensor reading of 0 is skipped, so positions in the array are not sensor numbers: readings
    // 310, 0, 315 give two entries.
    for (const uint16_t k : h.sensorKelvin)
        if (k) j["temperature_sensors"].push_back(nvme::KelvinToCelsius(k));
    j["available_spare"] = h.availableSpare;
    j["available_spare_threshold"] = h.availableSpareThreshold;
    j["percentage_used"] = h.percentageUsed;
    j["data_units_read"] = Counter(h.dataUnitsRead);
    j["data_units_written"] = Counter(h.dataUnitsWritten);
    j["host_read_commands"] = Counter(h.hostReadCommands);
    j["host_write_commands"] = Counter(h.hostWriteCommands);
    j["controller_busy_time"] = Counter(h.controllerBusyMinutes);
    j["power_cycles"] = Counter(h.powerCycles);
    j["power_on_hours"] = Counter(h.powerOnHours);
    j["unsafe_shutdowns"] = Counter(h.unsafeShutdowns);
    j["media_errors"] = Counter(h.mediaErrors);
    j["error_log_entries"] = Counter(h.errorLogEntries);
    // Created before the check, so a report without features yields an empty array.
    j["features"] = nlohmann::json::array();
    if (r.root.children.size() > 1)
        for (const auto& f : r.root.children[1].children) j["features"].push_back(Attributes(f));
    j["verdict"] = reports::VerdictText(r.verdict);
    std::cout << j.dump(2) << "\n";
}

// Reads the report once and serves each output form from it. The raw dump returns before any file
// is written; RunSmart has already refused --raw together with the other output options.
int NvmeHealth(IDisk& disk, const ReportFileOptions& files, bool raw, bool json) {
    const auto report = reports::ReadNvmeReport(disk);
    if (report.result != 0) {
        std::cerr << "smart: " << reports::DriveReportErrorText(report, ResultText(disk, report.result)) << "\n";
        return 1;
    }
    if (raw) {
        Sector page{};
        // The log must not be longer than a Sector, as the copy has no bound of its own. Any bytes
        // of the page past its end stay zero.
        std::copy(report.healthLog.begin(), report.healthLog.end(), page.begin());
        std::cout << disk.Model() << "  " << disk.Serial() << "\n";
        HexDump("SMART / Health Information log", page);
        return 0;
    }
    // Files come before the terminal output, so when one cannot be written nothing goes to
    // standard output. With --json the files and the JSON are both produced; with files alone the
    // table is left out.
    if (!WriteReportFiles(files, reports::TReportKind::NvmeHealth, report.root, "smart")) return 1;
    if (json)
        PrintNvmeJson(report);
    else if (files.xmlPath.empty() && files.htmlPath.empty())
        PrintNvmeTable(report, disk);
    return 0;
}

}  // namespace

// Settles the whole command line before a session is started, so a usage error returns 2 without
// touching a drive. After that the disk type picks the path: NVMe health log, raw ATA sectors, or
// the report that covers ATA attributes and SCSI log pages.
int RunSmart(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    ReportFileOptions files;
    // Must come before the loop below, which would refuse --xml and --html as unexpected.
    if (!TakeReportFileOptions(args, "smart", files)) return 2;
    bool raw = false, json = false, all = false;
    std::string dev, prometheus;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--raw")
            raw = true;
        else if (a == "--json")
            json = true;
        else if (a == "--all")
            all = true;
        else if (a == "--prometheus" && i + 1 < args.size())
            prometheus = args[++i];
        else if (dev.empty() && a.rfind("--", 0) != 0)
            dev = a;
        else {
            // Also reached by a second device name, and by --prometheus as the last word, since it
            // then has no file name to take.
            std::cerr << "smart: unexpected argument " << a << "\n";
            return 2;
        }
    }
    if (all || !prometheus.empty()) {
        // Entered when either option is given, so --all alone and --prometheus alone are both
        // refused here too.
        if (!all || prometheus.empty() || !dev.empty() || raw || json || !files.xmlPath.empty() ||
            !files.htmlPath.empty()) {
            std::cerr << "smart: --all goes with --prometheus FILE and nothing else\n";
            return 2;
        }
        return WriteSmartMetrics(sessionOptions, prometheus);
    }
    if (dev.empty()) {
        std::cerr << "smart: name a device (see 'kelvora-cli list')\n";
        return 2;
    }
    if (raw && (json || !files.xmlPath.empty() || !files.htmlPath.empty())) {
        std::cerr << "smart: --raw shows the sectors only; it goes with no other option\n";
        return 2;
    }
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "smart", dev);
    if (!found.disk) return 1;
    const uint32_t type = found.disk->DiskType();
    // Refused before any report is read, whatever the output form, as such a disk has nothing to
    // show.
    if (type == dt::ScsiInquiryOnly) {
        std::cerr << "smart: " << dev << " claims no SCSI standard: it has neither ATA SMART data nor log pages\n";
        return 1;
    }
    // Applies to --raw alone; without it a SCSI disk goes on to the log page report. An NVMe drive
    // passes as well, since its health log can be dumped.
    if (raw && type == dt::TrueScsi) {
        std::cerr << "smart: " << dev << " is a SCSI disk: it has log pages, not ATA SMART sectors to dump\n";
        return 1;
    }

    // Has to precede the raw check below: RawDumps asks for ATA SMART sectors, while NvmeHealth
    // handles --raw itself.
    if (type == dt::NvmeAdmin) return NvmeHealth(*found.disk, files, raw, json);
    if (raw) return RawDumps(*found.disk);

    const auto report = reports::ReadSmartReport(*found.disk, reports::InstalledResFolder(ProgramDir));
    if (report.result != 0) {
        std::cerr << "smart: " << reports::DriveReportErrorText(report, ResultText(*found.disk, report.result)) << "\n";
        return 1;
    }
    // The kind comes from the report that was read and decides which stylesheet the file names, so
    // it must be passed on rather than fixed here.
    if (!WriteReportFiles(files, report.kind, report.root, "smart")) return 1;
    if (json)
        PrintJson(report);
    else if (!files.xmlPath.empty() || !files.htmlPath.empty())
        return 0;
    else if (report.kind == reports::TReportKind::ScsiLogPages)
        PrintLogPages(report, *found.disk);
    else
        PrintTable(report, *found.disk);
    // The verdict is printed but does not change the exit code: a report that was read and shown
    // gives 0 even when its state is red.
    return 0;
}

}  // namespace kv::cli
