// defects DEV --grown|--primary [--physical] [--json] [--xml FILE] [--html FILE]:
// the defect list report of a SCSI or SAS disk, as a table, JSON or the report files.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/ReportFiles.h"
#include "disk/ResultText.h"
#include "reports/ScsiDriveReports.h"

namespace kv::cli {

namespace {

// Expects the first child of the root to be the defect list, with one child per defect. RunDefects
// calls it only for a report that was read without error.
void PrintTable(const reports::TReportElement& root, bool physical) {
    const reports::TReportElement& defects = root.children.front();
    std::cout << root.Get("model") << "  " << root.Get("serial") << "  " << root.Get("list") << ": "
              << defects.children.size() << " defect(s)\n";
    // This attribute is optional. With 5000 reported and 2000 entries, the line tells the reader
    // that the table holds only the first 2000.
    if (defects.Has("reported"))
        std::cout << "the drive names " << defects.Get("reported") << " defects; its reply holds the first "
                  << defects.children.size() << "\n";
    for (const auto& r : defects.children) {
        std::cout << r.Get("Num");
        if (physical)
            std::cout << "  cylinder " << r.Get("Cylinder") << "  head " << r.Get("Head") << "  sector "
                      << r.Get("Sector") << "\n";
        else
            std::cout << "  LBA " << r.Get("LBA") << "\n";
    }
}

// Copies the element's own attributes as they are and ignores its children; the caller adds those
// as a nested array.
nlohmann::json Attributes(const reports::TReportElement& e) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : e.attributes) j[key] = value;
    return j;
}

}  // namespace

// Exit code 2 means the arguments were wrong, 1 that the disk, the read or a file failed. The file
// options are taken out first, since the loop below rejects every option it does not know.
int RunDefects(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    ReportFileOptions files;
    if (!TakeReportFileOptions(args, "defects", files)) return 2;
    bool grown = false, primary = false, physical = false, json = false;
    std::string dev;
    for (const auto& a : args) {
        if (a == "--grown")
            grown = true;
        else if (a == "--primary")
            primary = true;
        else if (a == "--physical")
            physical = true;
        else if (a == "--json")
            json = true;
        else if (dev.empty() && a.rfind("--", 0) != 0)
            dev = a;
        else {
            std::cerr << "defects: unexpected argument " << a << "\n";
            return 2;
        }
    }
    // The comparison catches both wrong cases at once: neither list named (false and false) and
    // both named (true and true).
    if (dev.empty() || grown == primary) {
        std::cerr << "defects: name a device and one list, --grown or --primary\n";
        return 2;
    }
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "defects", dev);
    if (!found.disk) return 1;
    if (found.disk->DiskType() != dt::TrueScsi) {
        std::cerr << "defects: " << dev << " is not a SCSI disk: only SCSI and SAS disks keep defect lists\n";
        return 1;
    }
    const auto report = reports::ReadDefectsReport(*found.disk, physical, grown);
    if (report.result != 0) {
        std::cerr << "defects: " << reports::DriveReportErrorText(report, ResultText(*found.disk, report.result))
                  << "\n";
        return 1;
    }
    // Files are written before anything goes to standard output, so a failed write prints no
    // report. With --json both are produced; the plain table appears only when no file was asked
    // for.
    if (!WriteReportFiles(files, report.kind, report.root, "defects")) return 1;
    if (json) {
        nlohmann::json j = Attributes(report.root);
        j["defects"] = nlohmann::json::array();
        for (const auto& r : report.root.children.front().children) j["defects"].push_back(Attributes(r));
        // Stored as a number, unlike the copied attributes, so a script can compare it with the
        // length of the array.
        if (report.root.children.front().Has("reported"))
            j["reported"] = std::stoul(report.root.children.front().Get("reported"));
        std::cout << j.dump(2) << "\n";
    } else if (files.xmlPath.empty() && files.htmlPath.empty()) {
        PrintTable(report.root, physical);
    }
    return 0;
}

}  // namespace kv::cli
