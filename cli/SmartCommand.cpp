// smart DEV [--raw]: the SMART data and threshold sectors of an ATA drive,
// as an attribute list or as hex dumps.
#include <array>
#include <cstdio>
#include <iostream>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "disk/ResultText.h"
#include "disk/SmartSector.h"

namespace kv::cli {

namespace {

using Sector = smart::Sector;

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

void AttributeList(const Sector& data, const Sector& thresholds) {
    std::cout << " ID  flags  value  worst  threshold  raw\n";
    const size_t count = smart::AttributeCount(data.data());
    for (size_t i = 0; i < count; ++i) {
        const smart::Attribute a = smart::RecordAt(data.data(), i);
        char line[96];
        std::snprintf(line, sizeof line, "%3u  0x%04X  %3u    %3u    %3u        %llu\n", a.Id(), a.Flags(), a.Value(),
                      a.Worst(), smart::ThresholdAt(thresholds.data(), i),
                      static_cast<unsigned long long>(a.Raw48()));
        std::cout << line;
    }
    char status[64];
    std::snprintf(status, sizeof status, "self-test execution status: 0x%02X\n", data[smart::kSelfTestStatusOffset]);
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
    const uint32_t type = found.disk->DiskType();
    if (type == dt::TrueScsi || type == dt::ScsiInquiryOnly) {
        std::cerr << "smart: " << dev << " is a SCSI disk: its health comes from SCSI log pages "
                     "(informational exceptions, temperature), not from ATA SMART data\n";
        return 1;
    }

    Sector data{}, thresholds{};
    if (const uint32_t rc = found.disk->GetSMARTAtt(data.data())) {
        std::cerr << "smart: SMART READ DATA failed: " << ResultText(*found.disk, rc) << "\n";
        return 1;
    }
    if (const uint32_t rc = found.disk->GetSMARTTresh(thresholds.data())) {
        std::cerr << "smart: SMART READ THRESHOLDS failed: " << ResultText(*found.disk, rc) << "\n";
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
