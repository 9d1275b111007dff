/*
 * Runs the command sequences behind three SCSI reports and passes the replies to the parsers and
 * builders. Two kinds of failure run side by side: a nonzero command result, which is checked
 * first, and an error text from a parser, which Malformed turns into a failed result. Each reading
 * function sets root only at its end, so a failure part way leaves no half-filled report.
 * ScsiLogTemperature goes the other way and takes a number back out of the rows of a finished log
 * report.
 */
#include "reports/ScsiDriveReports.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ScsiSense.h"
#include "reports/DefectsReport.h"
#include "reports/ModelVendor.h"
#include "reports/ScsiIdentityReport.h"
#include "reports/ScsiLogReport.h"

namespace kv::reports {

namespace {

constexpr uint16_t kModeSense = 0x15;
constexpr uint16_t kLogSense = 0x4D;
constexpr uint16_t kReadDefectData = 0x37;
constexpr uint32_t kModeSenseBuffer = 512;
// Only this many bytes from the start of the mode sense buffer are given to the parser.
constexpr size_t kModeSenseAllocation = 255;
constexpr uint32_t kLongestLogSense = 0xFFFF;
constexpr uint32_t kDefectBuffer = 65536;

// The request byte joins one list bit with the format in the low bits: the grown list in physical
// format is 0x08 | 0x05 = 0x0D, the primary one 0x15.
constexpr uint8_t kGrownListBit = 0x08;
constexpr uint8_t kPrimaryListBit = 0x10;
constexpr uint8_t kPhysicalSectorFormat = 0x05;

// The parameter goes in the high byte and the operation in the low one: page 4 with kModeSense
// gives 0x0415.
uint16_t Command(uint8_t parameter, uint16_t operation) { return uint16_t(parameter << 8 | operation); }

// The drive answered, but with a reply that does not hold together.
void Malformed(TDriveReport& r, const std::string& what) {
    // The command itself returned 0, so the result has to be replaced for the caller to see a
    // failure. failedStep must be set before this is called.
    r.result = kResultNotCarried;
    r.message = std::string(r.failedStep) + " Error : " + what;
}

// True when this very result is the disk's last one and its sense key, held above the low 16 bits
// of the code, is "illegal request". Ask before sending another command, which could change the
// last result.
bool Refused(const IDisk& disk, uint32_t result) {
    const TDiskResult last = disk.LastResult();
    return last.Code() == result && last.kind == TResultKind::ScsiSense &&
           (last.code >> 16) == platform::kSenseIllegalRequest;
}

// One LOG SENSE of page with an allocation of length bytes; reply receives them.
uint32_t LogSense(IDisk& disk, uint8_t page, uint32_t length, std::vector<uint8_t>& reply) {
    // Sized and zeroed anew for each request, so no bytes of an earlier page stay behind.
    reply.assign(length, 0);
    uint32_t len = length;
    return disk.ExecuteCommand(Command(page, kLogSense), reply.data(), len);
}

// Reads a page whose length its header gives: the header first, then the whole
// page. Empty pages are not read a second time (reply then holds only the header).
uint32_t ReadLogPage(IDisk& disk, uint8_t page, std::vector<uint8_t>& reply, std::string& malformed) {
    // Callers must check both outcomes: a nonzero return is a failed command, while a bad header
    // returns 0 with the reason in malformed.
    if (const uint32_t rc = LogSense(disk, page, scsi::kLogHeaderLength, reply)) return rc;
    uint16_t length = 0;
    malformed = scsi::ParseLogHeader(reply, page, length);
    if (!malformed.empty() || length == 0) return 0;
    // Header plus page length can pass 16 bits when the page is close to 65535 bytes long, hence
    // the cap.
    return LogSense(disk, page, std::min<uint32_t>(scsi::kLogHeaderLength + length, kLongestLogSense), reply);
}

}  // namespace

TDriveReport ReadScsiIdentityReport(IDisk& disk) {
    TDriveReport r;
    r.failedStep = "ID";
    r.kind = TReportKind::ScsiIdentity;
    uint8_t inquiry[512] = {};
    if ((r.result = disk.GetID(inquiry)) != 0) return r;
    TScsiModePages pages;
    std::vector<uint8_t> reply(kModeSenseBuffer);
    // Each entry carries a pointer to a member of pages, so a parsed page lands directly in its
    // place there.
    for (const auto& [need, page] : pages.Reads()) {
        std::fill(reply.begin(), reply.end(), 0);
        uint32_t len = kModeSenseBuffer;
        if (const uint32_t rc = disk.ExecuteCommand(Command(need.page, kModeSense), reply.data(), len)) {
            // The page stays absent and the remaining ones are still read.
            if (Refused(disk, rc)) continue;
            char text[64];
            // Eight hex digits with leading zeros: 0x52400 reads "ID Error: 00052400".
            std::snprintf(text, sizeof text, "ID Error: %.8X", rc);
            r.result = rc;
            r.message = text;
            return r;
        }
        scsi::TModePage parsed;
        const auto error =
            scsi::ParseModePage(scsi::Reply(reply).first(kModeSenseAllocation), need.page, need.length, parsed);
        if (!error.empty()) {
            Malformed(r, error);
            return r;
        }
        *page = std::move(parsed);
    }
    r.root = BuildScsiIdentityReport(MakeReportHead(disk), pages, disk.SectorSize());
    return r;
}

TDriveReport ReadScsiLogReport(IDisk& disk) {
    TDriveReport r;
    r.failedStep = "SMART";
    r.kind = TReportKind::ScsiLogPages;
    const std::string vendor = DetectModelVendor(disk.Model(), disk.isSSD());
    std::vector<uint8_t> reply;
    std::string malformed;
    // The list of supported pages has to come first, as it drives the loop below.
    if ((r.result = ReadLogPage(disk, 0, reply, malformed)) != 0) return r;
    std::vector<uint8_t> supported;
    // A parser runs only when the header was accepted; otherwise the header's error is kept.
    if (malformed.empty()) malformed = scsi::ParseSupportedPages(reply, supported);
    if (!malformed.empty()) {
        Malformed(r, malformed);
        return r;
    }
    TReportElement root = MakeReportRoot(MakeReportHead(disk), TReportKind::ScsiLogPages);
    for (const uint8_t page : supported) {
        // Page 0 is the list itself and has been read already.
        if (page == 0) continue;
        if ((r.result = ReadLogPage(disk, page, reply, malformed)) != 0) return r;
        scsi::TLogPage parsed;
        if (malformed.empty()) malformed = scsi::ParseLogPage(reply, page, parsed);
        if (!malformed.empty()) {
            Malformed(r, malformed);
            return r;
        }
        // The first child of the root is the body element that MakeReportRoot added; every page
        // adds its rows there.
        AddLogPageParameters(root.children.front(), parsed, vendor);
    }
    r.root = std::move(root);
    return r;
}

TDriveReport ReadDefectsReport(IDisk& disk, bool physicalFormat, bool grownList) {
    TDriveReport r;
    r.failedStep = "Get Defects";
    const auto format = physicalFormat ? scsi::TDefectFormat::Physical : scsi::TDefectFormat::Block;
    r.kind = DefectsReportKind(format);
    uint8_t request = physicalFormat ? kPhysicalSectorFormat : 0;
    if (grownList) {
        request |= kGrownListBit;
    } else if (!physicalFormat) {
        r.result = kResultNotCarried;
        r.message = "Canot show P-list in Logical Format";
        return r;
    } else {
        request |= kPrimaryListBit;
    }
    std::vector<uint8_t> reply(kDefectBuffer, 0);
    // Goes in as the buffer size and is used afterwards as the reply length. It is capped there
    // because first() must not ask for more bytes than the vector holds.
    uint32_t len = kDefectBuffer;
    if ((r.result = disk.ExecuteCommand(Command(request, kReadDefectData), reply.data(), len)) != 0) return r;
    scsi::TDefectList list;
    // The reply is what the command's allocation length let through.
    const auto error =
        scsi::ParseDefectList(scsi::Reply(reply).first(std::min<size_t>(len, kDefectBuffer)), format, list);
    if (!error.empty()) {
        Malformed(r, error);
        return r;
    }
    r.root = BuildDefectsReport(MakeReportHead(disk), grownList, format, list);
    return r;
}

// Relies on the row format of the log report: three-digit page and parameter, and a value such as
// "34C", of which stoi takes the leading 34. A value that starts with the hex data mark fails the
// digit test and the search goes on. The root must already hold its body element, since front()
// needs a child.
std::optional<int> ScsiLogTemperature(const TReportElement& root) {
    for (const auto& row : root.children.front().children)
        if (row.Get("Page") == "013" && row.Get("Param") == "000") {
            const std::string v = row.Get("Value");
            if (!v.empty() && v.front() >= '0' && v.front() <= '9') return std::stoi(v);
        }
    return std::nullopt;
}

}  // namespace kv::reports
