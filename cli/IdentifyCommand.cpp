// identify DEV [--json] [--xml FILE] [--html FILE]: everything identification
// found out about one disk, how it is reached, and the feature state its
// identity sector reports; the files hold the ATA identity report, or for a
// SCSI or SAS disk the identity report of its mode pages.
#include <array>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/DiskFacts.h"
#include "cli/ReportFiles.h"
#include "disk/AtaSector.h"
#include "disk/DriveFeatures.h"
#include "disk/ResultText.h"
#include "disk/engines/IdentitySector.h"
#include "disk/engines/TransportNames.h"
#include "reports/DriveReports.h"

namespace kv::cli {

namespace {

// The feature state the identity data reports.
nlohmann::json AtaFeatureState(const uint8_t* id) {
    // Expects a whole identity sector, so RunIdentify calls this only after GetID has returned 0.
    const features::TFeatureState s = features::ReadFeatureState(id);
    return {
        {"AAMEnabled", s.aamOn}, {"AAMLevel", s.aamCurrent}, {"AAMRecommended", s.aamRecommended},
        {"APMEnabled", s.apmOn}, {"APMLevel", s.apmCurrent}, {"standbyTimerUsable", s.standbyTimerUsable},
    };
}

// Prints from the same JSON object that --json dumps, so the two outputs cannot differ in their
// values. The keys up to the flags must be present; the ones after them are optional.
void PrintText(const nlohmann::json& j) {
    auto yes = [](const nlohmann::json& v) { return v.get<bool>() ? "yes" : "no"; };
    std::cout << j["path"].get<std::string>() << "  " << j["name"].get<std::string>() << "\n"
              << "  transport      " << j["transport"].get<std::string>() << " (DiskType "
              << j["diskType"].get<std::string>() << ")\n"
              << "  bus            " << j["bus"].get<std::string>() << ", " << j["controller"].get<std::string>()
              << ", engine " << j["engine"].get<std::string>() << "\n"
              << "  model          " << j["model"].get<std::string>() << "\n"
              << "  serial         " << j["serial"].get<std::string>() << "\n"
              << "  firmware       " << j["firmware"].get<std::string>() << "\n"
              << "  size           " << j["sectors"].get<int64_t>() << " sectors x " << j["sectorSize"].get<int64_t>()
              << " bytes = " << j["bytes"].get<int64_t>() << " bytes\n";
    const auto& f = j["flags"];
    std::cout << "  SMART          " << yes(f["SMART"]) << "\n"
              << "  self-tests     short " << yes(f["shortTest"]) << ", extended " << yes(f["extendedTest"])
              << ", conveyance " << yes(f["conveyanceTest"]) << "\n"
              << "  AAM            " << yes(f["AAM"]) << "\n"
              << "  APM            " << yes(f["APM"]) << "\n"
              << "  power mgmt     " << yes(f["PM"]) << "\n"
              << "  ATA features   " << yes(f["ATAFeatures"]) << "\n"
              << "  SCSI features  " << yes(f["SCSIFeatures"]) << "\n"
              << "  SSD            " << yes(f["SSD"]) << "\n";
    // Present only for a disk reached as an ATA drive whose identity sector was read.
    if (j.contains("ataState")) {
        const auto& s = j["ataState"];
        std::cout << "  AAM state      " << (s["AAMEnabled"].get<bool>() ? "on" : "off") << ", level "
                  << s["AAMLevel"].get<int>() << ", recommended " << s["AAMRecommended"].get<int>() << "\n"
                  << "  APM state      " << (s["APMEnabled"].get<bool>() ? "on" : "off") << ", level "
                  << s["APMLevel"].get<int>() << "\n"
                  << "  standby timer  " << (s["standbyTimerUsable"].get<bool>() ? "usable" : "not usable") << "\n";
    }
    // Stands in place of the feature state when that read failed, so at most one of the two parts
    // is printed. A disk that is not reached as ATA has neither.
    if (j.contains("identityError"))
        std::cout << "  identity       not readable: " << j["identityError"].get<std::string>() << "\n";
}

}  // namespace

int RunIdentify(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    ReportFileOptions files;
    // Has to come first: it takes the report file options out of the arguments, and the parser
    // after it accepts nothing but a device and --json.
    if (!TakeReportFileOptions(args, "identify", files)) return 2;
    bool json = false;
    std::string dev;
    if (!ParseDeviceAndFlag(args, "identify", "--json", dev, json)) return 2;
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "identify", dev);
    if (!found.disk) return 1;
    // The reference stays valid because the found disk is held until the function returns.
    IDisk& d = *found.disk;

    // Decided from the disk type together with the engine chosen at enumeration. The answer is
    // used twice: for whether a report file is possible, and for whether the feature state is
    // read.
    const bool ata = ReachesAtaDrive(d.DiskType(), found.how->choice.engineCode);
    if (!files.xmlPath.empty() || !files.htmlPath.empty()) {
        // Only the files need ATA identity data or SCSI mode pages. Without a file option any
        // other disk passes by this check and still gets its facts printed.
        if (!ata && d.DiskType() != dt::TrueScsi) {
            std::cerr << "identify: " << dev << " has no ATA identity or SCSI mode pages to report\n";
            return 1;
        }
        // A failed read or write of the report ends the command here, before anything goes to
        // standard output. After a success the text or JSON is printed as well, so asking for a
        // file does not silence it.
        const auto report = reports::ReadIdentityReport(d);
        if (report.result != 0) {
            std::cerr << "identify: " << reports::DriveReportErrorText(report, ResultText(d, report.result)) << "\n";
            return 1;
        }
        if (!WriteReportFiles(files, report.kind, report.root, "identify")) return 1;
    }

    // Starts from the facts shared with the disk table and adds the transport. The parts below are
    // added only where they apply.
    nlohmann::json j = DiskFactsJson(d, *found.how);
    j["transport"] = DiskTransportText(d.DiskType(), found.how->choice.engineCode);
    if (ata) {
        ata::Sector id{};
        // A failure here is not fatal, unlike one in the report above: its text goes into the
        // output, the other facts are still shown and the exit code stays 0.
        const uint32_t rc = d.GetID(id.data());
        if (rc == 0)
            j["ataState"] = AtaFeatureState(id.data());
        else
            j["identityError"] = ResultText(d, rc);
    }
    if (json)
        std::cout << j.dump(2) << "\n";
    else
        PrintText(j);
    return 0;
}

}  // namespace kv::cli
