// smart DEV [--raw]: the SMART data and threshold sectors of an ATA drive,
// as an attribute list or as hex dumps.
#include <array>
#include <cstdio>
#include <iostream>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/ResultText.h"

namespace kv::cli {

namespace {

using Sector = std::array<uint8_t, 512>;

void HexDump(const char* title, const Sector& s) {
    std::cout << title << ":\n";
    for (size_t row = 0; row < s.size(); row += 16) {
        char line[96];
        int n = std::snprintf(line, sizeof line, "%04zX:", row);
        for (size_t i = 0; i < 16; ++i) n += std::snprintf(line + n, sizeof line - size_t(n), " %02X", s[row + i]);
        std::cout << line << "  ";
        for (size_t i = 0; i < 16; ++i) {
            const uint8_t c = s[row + i];
            std::cout << static_cast<char>(c >= 32 && c < 127 ? c : '.');
        }
        std::cout << "\n";
    }
}

// 30 twelve-byte records from byte 2: id, flags (2), value, worst, raw (6); thresholds: id, threshold.
void AttributeList(const Sector& data, const Sector& thresholds) {
    std::cout << " ID  flags  value  worst  threshold  raw\n";
    for (size_t i = 0; i < 30; ++i) {
        const uint8_t* a = data.data() + 2 + 12 * i;
        if (a[0] == 0) continue;
        uint8_t threshold = 0;
        for (size_t k = 0; k < 30; ++k)
            if (thresholds[2 + 12 * k] == a[0]) threshold = thresholds[2 + 12 * k + 1];
        uint64_t raw = 0;
        for (int b = 5; b >= 0; --b) raw = raw << 8 | a[5 + b];
        char line[96];
        std::snprintf(line, sizeof line, "%3u  0x%04X  %3u    %3u    %3u        %llu\n", a[0], a[1] | a[2] << 8, a[3],
                      a[4], threshold, static_cast<unsigned long long>(raw));
        std::cout << line;
    }
    char status[64];
    std::snprintf(status, sizeof status, "self-test execution status: 0x%02X\n", data[363]);
    std::cout << status;
}

}  // namespace

int RunSmart(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    bool raw = false;
    std::string dev;
    if (!ParseDeviceAndFlag(args, "smart", "--raw", dev, raw)) return 2;
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "smart", dev);
    if (!found.disk) return 1;

    Sector data{}, thresholds{};
    if (const uint32_t rc = found.disk->GetSMARTAtt(data.data())) {
        std::cerr << "smart: SMART READ DATA failed: " << ResultText(rc) << "\n";
        return 1;
    }
    if (const uint32_t rc = found.disk->GetSMARTTresh(thresholds.data())) {
        std::cerr << "smart: SMART READ THRESHOLDS failed: " << ResultText(rc) << "\n";
        return 1;
    }
    std::cout << found.disk->Model() << "  " << found.disk->Serial() << "\n";
    if (raw) {
        HexDump("SMART data", data);
        HexDump("SMART thresholds", thresholds);
    } else {
        AttributeList(data, thresholds);
    }
    return 0;
}

}  // namespace kv::cli
