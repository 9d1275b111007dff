// A SCSI or SAS disk: standard INQUIRY with a configurable version and version
// descriptor, READ CAPACITY, MODE SENSE pages, LOG SENSE pages and READ DEFECT
// DATA lists. Also the card reader, which answers only the plain commands.
#include <algorithm>
#include <cstdlib>

#include "platform/sim/SimJournal.h"
#include "platform/sim/SimResponders.h"
#include "platform/sim/SimScsi.h"

namespace kv::platform::sim {

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

void Put32(Bytes& b, uint32_t v) {
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}

// Log parameter: code, control byte, length, value (big-endian, 'length' bytes;
// a value longer than eight bytes has zeros above its low eight).
void Param(Bytes& b, uint16_t code, uint8_t length, uint64_t value) {
    Put16(b, code);
    b.push_back(0x03);
    b.push_back(length);
    for (int i = length - 1; i >= 0; --i) b.push_back(i < 8 ? uint8_t(value >> (8 * i)) : 0);
}

uint32_t Number(const SimDiskConfig& c, const char* key, uint32_t fallback) {
    return static_cast<uint32_t>(std::strtoul(ConfigValue(c, key, std::to_string(fallback)).c_str(), nullptr, 0));
}

std::vector<uint64_t> LbaList(const SimDiskConfig& c, const char* key) {
    std::vector<uint64_t> out;
    if (const auto ranges = ParseRanges(ConfigValue(c, key, ""), false))
        for (const auto& r : *ranges)
            for (uint64_t lba = r.first; lba <= r.last && out.size() < 20000; ++lba) out.push_back(lba);
    return out;
}

// Page codes of a comma list ("0x01, 0x0D"); "all" for every page this drive can answer.
std::vector<uint8_t> PageList(const SimDiskConfig& c, const char* key, const std::string& fallback,
                              const std::string& all) {
    std::string text = ConfigValue(c, key, fallback);
    if (text == "all") text = all;
    std::vector<uint8_t> out;
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        out.push_back(uint8_t(std::strtoul(text.substr(at, comma - at).c_str(), nullptr, 0)));
        at = comma + 1;
    }
    return out;
}

bool Offers(const std::vector<uint8_t>& pages, uint8_t page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

class ScsiDiskResponder final : public IResponder {
public:
    explicit ScsiDiskResponder(const SimDiskConfig& c)
        : config_(c),
          inquiry_(InquiryFromConfig(c, {6, 0x0060, false, "SEAGULL", "SIM SAS DISK", "0001", "SIM0001"})),
          plist_(LbaList(c, "plist")),
          glist_(LbaList(c, "glist")),
          modePages_(PageList(c, "mode_pages", "all", "1,3,4,8,0x0A,0x1C")),
          logPages_(PageList(c, "log_pages", HasTemperaturePage() ? "0,2,3,6,0x0D,0x2F" : "0,2,3,6,0x2F",
                             "0,1,2,3,5,6,7,0x0B,0x0D,0x0E,0x0F,0x10,0x15,0x18,0x2F,0x30,0x37,0x3E")) {}

    ScsiReply scsi(SimMedia& media, const ScsiRequest& r) override {
        if (!r.cdb || r.cdbLength == 0) return InvalidOpcode(r);
        RecordCommand(config_.descriptor.path, {"scsi", Bytes(r.cdb, r.cdb + r.cdbLength)});
        switch (r.cdb[0]) {
            case 0x1A: return ModeSense(media.config(), r);
            case 0x4D: return LogSense(r);
            case 0x37: return ReadDefects(r);
            default: break;
        }
        if (auto common = AnswerCommon(r, inquiry_, media.config())) return *common;
        return InvalidOpcode(r);
    }

    AtaReply ata(SimMedia&, AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = kErrorNotSupported;
        return r;
    }

private:
    ScsiReply ModeSense(const SimDiskConfig& media, const ScsiRequest& r) {
        const uint8_t page = r.cdb[2] & 0x3F;
        const uint32_t physicalSector = Number(config_, "physical_sector_size", media.sectorSize);
        const uint32_t cylinders = Number(config_, "cylinders", 50000), rpm = Number(config_, "rpm", 10000);
        const uint8_t heads = uint8_t(Number(config_, "heads", 8));
        Bytes pages;
        auto add = [&](uint8_t code, Bytes body) {
            if ((page != code && page != 0x3F) || !Offers(modePages_, code)) return;
            // A drive that answers with another page than the one asked for.
            pages.push_back(Malformed("mode-page-code") && page == code ? uint8_t(code + 1) : code);
            pages.push_back(uint8_t(body.size()));
            pages.insert(pages.end(), body.begin(), body.end());
        };
        add(0x01, {0xC0, 24, 0, 0, 0, 0, 5, 0, 0x02, 0x58});  // read-write error recovery
        add(0x03, {0, 1, 0, 0, 0, 0, 0,    0, 0x03, 0xE8, uint8_t(physicalSector >> 8), uint8_t(physicalSector),
                   0, 1, 0, 0, 0, 0, 0x40, 0, 0,    0});  // format device
        add(0x04, {uint8_t(cylinders >> 16),
                   uint8_t(cylinders >> 8),
                   uint8_t(cylinders),
                   heads,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   uint8_t(rpm >> 8),
                   uint8_t(rpm),
                   0,
                   0});  // rigid disk geometry
        add(0x08, {0x04, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x14, 0x08, 0, 0, 0, 0, 0});  // caching
        add(0x0A, {0x02, 0x10, 0, 0, 0, 0, 0, 0, 0x02, 0x58});                                            // control
        add(0x1C, {0x08, 0x04, 0, 0, 0, 0, 0, 0, 0, 1});  // informational exceptions
        if (pages.empty()) return InvalidField(r);
        Bytes out = {0, 0, 0, 8};
        const uint64_t blocks = std::min<uint64_t>(media.sectors, 0xFFFFFF);
        Put32(out, uint32_t(blocks));
        Put32(out, media.sectorSize & 0xFFFFFF);
        out.insert(out.end(), pages.begin(), pages.end());
        out[0] = uint8_t(out.size() - 1);
        return Good(r, out.data(), std::min<size_t>(out.size(), r.cdb[4]));
    }

    bool HasTemperaturePage() const { return ConfigValue(config_, "temperature_page", "yes") != "no"; }

    ScsiReply LogSense(const ScsiRequest& r) {
        const uint8_t page = r.cdb[2] & 0x3F;
        if (page != 0 && !Offers(logPages_, page)) return InvalidField(r);
        Bytes params;
        switch (page) {
            case 0x00:
                for (const uint8_t p : logPages_) params.push_back(p);
                break;
            case 0x01:  // buffer over-run and under-run
                Param(params, 0, 2, 0);
                Param(params, 1, 2, 3);
                break;
            case 0x02:  // write error counters
            case 0x03:  // read error counters
            case 0x05:  // verify error counters
                for (uint16_t code = 0; code <= 6; ++code)
                    Param(params, code, 4, code == 5 ? uint64_t(123456789) * (page == 3 ? 10 : 1) : code == 3 ? 17 : 0);
                // A drive whose last parameter claims more bytes than its page has.
                if (page == 0x03 && Malformed("log-parameter-cut")) params[params.size() - 5] = 200;
                break;
            case 0x06:  // non-medium errors
                Param(params, 0, 4, 2);
                break;
            case 0x0F:  // application client: nothing logged
                break;
            case 0x07:  // last error events
            case 0x0B:  // last deferred errors
            case 0x15:  // background medium scan
            case 0x18:  // protocol specific port
            case 0x30:  // performance counters
                Param(params, 1, 4, page);
                break;
            case 0x0D:  // temperature: current and reference
                Param(params, 0, 2, Number(config_, "temperature", 38));
                Param(params, 1, 2, 65);
                break;
            case 0x0E:  // start-stop cycles: dates as ASCII year and week, cycle counts
                for (uint16_t code : {1, 2}) {
                    Put16(params, code);
                    params.push_back(0x03);
                    params.push_back(6);
                    for (char c : std::string(code == 1 ? "201907" : "202312")) params.push_back(uint8_t(c));
                }
                Param(params, 3, 4, 50000);
                Param(params, 4, 4, 1234);
                break;
            case 0x10:  // self-test results: one 16-byte result
                Param(params, 1, 16, 0);
                params.back() = 0x2A;
                params[params.size() - 16] = 0x11;
                break;
            case 0x2F:  // informational exceptions: ASC, ASCQ, most recent temperature
            {
                // With a trip point, as a fourth value byte after the temperature.
                const uint64_t value =
                    uint64_t(Number(config_, "ie_asc", 0)) << 16 | Number(config_, "temperature", 38);
                const std::string trip = ConfigValue(config_, "trip_point", "");
                if (trip.empty())
                    Param(params, 0, 3, value);
                else
                    Param(params, 0, 4, value << 8 | Number(config_, "trip_point", 0));
            } break;
            case 0x37:  // vendor: a Hitachi drive's PFA log, else cache statistics
                if (inquiry_.vendor == "HITACHI") {
                    Bytes pfa(24, 0);
                    pfa[3] = 0x10;   // 16 power-on hours
                    pfa[11] = 0x20;  // bytes read
                    pfa[19] = 0x30;  // bytes written
                    pfa[20] = 47;    // maximum temperature
                    pfa[23] = uint8_t(Number(config_, "pfa_events", 0));
                    Put16(params, 0);
                    params.push_back(0x03);
                    params.push_back(uint8_t(pfa.size()));
                    params.insert(params.end(), pfa.begin(), pfa.end());
                } else {
                    for (uint16_t code = 0; code <= 4; ++code) Param(params, code, 4, 1000u * (code + 1));
                }
                break;
            case 0x3E:  // vendor: power-on minutes, minutes until the next internal test
                Param(params, 0, 4, 90000);
                Param(params, 8, 4, 25);
                break;
            default: return InvalidField(r);
        }
        // A drive that answers with another page than the one asked for.
        Bytes out = {uint8_t(Malformed("log-page-code") && page == 0x02 ? 0x03 : page), 0};
        Put16(out, uint16_t(params.size()));
        out.insert(out.end(), params.begin(), params.end());
        const size_t allocation = size_t(r.cdb[7]) << 8 | r.cdb[8];
        return Good(r, out.data(), std::min(out.size(), allocation));
    }

    // Byte 2: bit 4 primary list, bit 3 grown list, bits 0-2 the format.
    ScsiReply ReadDefects(const ScsiRequest& r) {
        const uint8_t select = r.cdb[2];
        const uint8_t format = select & 0x07;
        if (format != 0 && format != 4 && format != 5) return InvalidField(r);
        Bytes list;
        auto add = [&](const std::vector<uint64_t>& lbas) {
            for (uint64_t lba : lbas) {
                if (format == 0) {
                    Put32(list, uint32_t(lba));
                    continue;
                }
                // A made-up geometry: 8 heads, 1000 sectors per track.
                const uint32_t cylinder = uint32_t(lba / 8000), head = uint32_t(lba / 1000 % 8);
                list.push_back(uint8_t(cylinder >> 16));
                Put16(list, uint16_t(cylinder));
                list.push_back(uint8_t(head));
                Put32(list, uint32_t(lba % 1000) * (format == 4 ? 512 : 1));
            }
        };
        if (select & 0x10) add(plist_);
        if (select & 0x08) add(glist_);
        // The length field holds whole descriptors up to 16 bits; a longer list is cut by the allocation length.
        const size_t descriptor = format == 0 ? 4 : 8;
        size_t length = std::min<size_t>(list.size(), 0xFFFF / descriptor * descriptor);
        // A drive whose list length ends inside a descriptor.
        if (Malformed("defect-cut") && length > 0) length -= 2;
        Bytes out = {0, uint8_t(select & 0x1F)};
        Put16(out, uint16_t(length));
        out.insert(out.end(), list.begin(), list.end());
        const size_t allocation = size_t(r.cdb[7]) << 8 | r.cdb[8];
        return Good(r, out.data(), std::min(out.size(), allocation));
    }

    SimDiskConfig config_;
    InquiryData inquiry_;
    bool Malformed(const char* how) const { return ConfigValue(config_, "malformed_reply", "") == how; }

    std::vector<uint64_t> plist_, glist_;
    std::vector<uint8_t> modePages_, logPages_;
};

class CardReaderResponder final : public IResponder {
public:
    explicit CardReaderResponder(const SimDiskConfig& c)
        : config_(c), inquiry_(InquiryFromConfig(c, {0, 0, true, "Generic", "Card Reader", "1.00", ""})) {}

    ScsiReply scsi(SimMedia& media, const ScsiRequest& r) override {
        if (!r.cdb || r.cdbLength == 0) return InvalidOpcode(r);
        RecordCommand(config_.descriptor.path, {"scsi", Bytes(r.cdb, r.cdb + r.cdbLength)});
        // An empty slot: the platform knows no length and the reader reports no medium.
        const bool medium = !media.config().noLength;
        if (auto common = AnswerCommon(r, inquiry_, media.config(), medium)) return *common;
        return InvalidOpcode(r);
    }

    AtaReply ata(SimMedia&, AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = kErrorNotSupported;
        return r;
    }

private:
    SimDiskConfig config_;
    InquiryData inquiry_;
};

}  // namespace

std::unique_ptr<IResponder> MakeScsiDiskResponder(const SimDiskConfig& config) {
    return std::make_unique<ScsiDiskResponder>(config);
}

std::unique_ptr<IResponder> MakeCardReaderResponder(const SimDiskConfig& config) {
    return std::make_unique<CardReaderResponder>(config);
}

}  // namespace kv::platform::sim
