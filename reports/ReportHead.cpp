/*
 * Gathers a drive's identity into a head, turns it into the attributes of a report's root element,
 * and puts finished report text on disk. The two head builders share one routine and differ in the
 * LBA text and in the flag that decides whether the root carries isSSD. Both ways of writing a
 * file end in the callback overload, which fills a temporary file and then renames it.
 */
#include "reports/ReportHead.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace kv::reports {

namespace {

bool HasNonAscii(const std::string& s) {
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and pass as
    // ASCII.
    for (unsigned char c : s)
        if (c > 126) return true;
    return false;
}

std::string Format(const char* pattern, const std::tm& tm) {
    char buf[128];
    const size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    // strftime returns 0 when the text does not fit and leaves buf unspecified, so the length it
    // gives decides what is read; the result is then empty.
    return std::string(buf, n);
}

TReportHead CommonHead(const IDisk& disk) {
    TReportHead h;
    h.model = disk.Model();
    h.firmware = disk.Firmware();
    h.serial = disk.Serial();
    h.isSSD = disk.isSSD();
    h.time = ReportTimeText();
    return h;
}

}  // namespace

std::string CapacityText(int64_t sectors, int64_t sectorSize) {
    std::string text = std::to_string(sectors);
    // A drive's figures can make the byte count pass 64 bits: whole gigabytes are
    // taken from the billions of sectors and the rest apart. No drive has a sector
    // of a gigabyte, which keeps both products in range.
    constexpr uint64_t kGiga = 1000000000;
    if (sectors <= 0 || sectorSize <= 0 || uint64_t(sectorSize) > kGiga) return text;
    const uint64_t n = uint64_t(sectors), size = uint64_t(sectorSize);
    // With 7814037168 sectors of 512 bytes, 7 * 512 = 3584 and 814037168 * 512 / kGiga = 416,
    // together 4000 GB. The first term is a whole number, so only the final fraction is dropped.
    const uint64_t gigabytes = n / kGiga * size + n % kGiga * size / kGiga;
    if (gigabytes > 0) text += " (" + std::to_string(gigabytes) + " GB)";
    return text;
}

TReportHead MakeReportHead(const IDisk& disk) {
    TReportHead h = CommonHead(disk);
    h.LBA = CapacityText(disk.LBA(), disk.SectorSize());
    return h;
}

TReportHead MakeTestReportHead(const IDisk& disk) {
    TReportHead h = CommonHead(disk);
    h.LBA = std::to_string(disk.LBA());
    h.hasSsdFlag = false;
    return h;
}

TReportElement MakeReportRoot(const TReportHead& head, TReportKind kind) {
    TReportElement root{"KelvoraReport", {}, {}};
    root.Set("app", head.app);
    root.Set("model", head.model);
    root.Set("firmware", head.firmware);
    root.Set("serial", head.serial);
    root.Set("LBA", head.LBA);
    if (head.hasSsdFlag) root.Set("isSSD", head.isSSD ? "1" : "0");
    root.Set("time", head.time);
    root.Add(KindInfo(kind).body);
    return root;
}

std::string ReportTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    // Short date and long time of the locale; midnight shows the date alone.
    std::string text = Format(tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0 ? "%x" : "%x %X", tm);
    // A locale that writes letters beyond ASCII gets the numeric pattern instead.
    if (HasNonAscii(text)) text = Format("%m/%d/%Y %H:%M:%S", tm);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 126) c = ' ';
    return text;
}

std::string ReportFileText(const std::string& stylesheet, const TReportElement& root) {
    return "<?xml-stylesheet type=\"text/xsl\" href=\"" + stylesheet + "\"?>\r\n" + ReportDocumentText(root) + "\r\n";
}

bool WriteReportFile(const std::string& path, const std::string& text, std::string& error) {
    return WriteReportFile(
        path,
        [&](std::ostream& out) {
            // A failed insertion is not reported here; the other overload finds it in the stream's
            // state.
            out << text;
            return true;
        },
        error);
}

bool WriteReportFile(const std::string& path, const std::function<bool(std::ostream&)>& write, std::string& error) {
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    // Kept in the target's own folder, so the rename does not have to cross file systems.
    temporary += ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    const bool whole = write(out);
    // Closing flushes the last buffered bytes and sets the fail state if that goes wrong, so it
    // must come before the check and the rename.
    out.close();
    std::error_code ec;
    if (whole && out) std::filesystem::rename(temporary, target, ec);
    if (!whole || !out || ec) {
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace kv::reports
