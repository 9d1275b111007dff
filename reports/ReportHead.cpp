#include "reports/ReportHead.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace kv::reports {

namespace {

bool HasNonAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c > 126) return true;
    return false;
}

std::string Format(const char* pattern, const std::tm& tm) {
    char buf[128];
    const size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

}  // namespace

TReportHead MakeReportHead(const IDisk& disk) {
    TReportHead h;
    h.model = disk.Model();
    h.firmware = disk.Firmware();
    h.serial = disk.Serial();
    h.LBA = std::to_string(disk.LBA());
    h.time = ReportTimeText();
    return h;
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

bool WriteReportFile(const std::string& path, const std::string& stylesheet, const std::string& documentText,
                     std::string& error) {
    // Written beside it first: a write that fails half-way never replaces a good file.
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    out << "<?xml-stylesheet type=\"text/xsl\" href=\"" << stylesheet << "\"?>\r\n" << documentText << "\r\n";
    out.close();
    std::error_code ec;
    if (out) std::filesystem::rename(temporary, target, ec);
    if (!out || ec) {
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace kv::reports
