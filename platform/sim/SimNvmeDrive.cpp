// A simulated NVMe drive: it answers Identify Controller and Namespace, the
// SMART / Health Information and Device Self-test logs from its description,
// and runs self-tests that advance a tenth at each read of the self-test log.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/sim/SimJournal.h"
#include "platform/sim/SimResponders.h"
#include "platform/sim/SimScsi.h"

namespace kv::platform::sim {

namespace {

// Completion status values (status code type << 8 | status code), do-not-retry set.
constexpr uint16_t kDoNotRetry = 0x4000;
// The do-not-retry bit joins the code, giving 0x4001 here and 0x4109 for a bad log page, where 1
// is the status code type.
constexpr uint16_t kInvalidOpcode = kDoNotRetry | 0x001;
constexpr uint16_t kInvalidField = kDoNotRetry | 0x002;
constexpr uint16_t kInvalidLogPage = kDoNotRetry | 0x109;
// Has no do-not-retry bit, because the same command can succeed once the running test ends.
constexpr uint16_t kSelfTestInProgress = 0x11D;

constexpr uint8_t kCnsNamespace = 0x00;
constexpr uint8_t kCnsController = 0x01;
constexpr uint8_t kLogHealth = 0x02;
constexpr uint8_t kLogSelfTest = 0x06;

// Base 0 lets the prefix choose the radix: "0x10" is 16 and "010" is 8. Text that is no number
// gives 0, not the fallback.
uint64_t Number(const SimDiskConfig& c, const char* key, uint64_t fallback) {
    return std::strtoull(ConfigValue(c, key, std::to_string(fallback)).c_str(), nullptr, 0);
}

// Writes little-endian, as NVMe structures are laid out: 0x1B36 in two bytes becomes 36 1B. Higher
// bytes of v are dropped, and at + bytes must lie within the vector, which does not grow.
void Put(std::vector<uint8_t>& b, size_t at, uint64_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// NVMe text fields are padded with blanks and have no terminator. Longer text is cut at the
// field's width.
void PutText(std::vector<uint8_t>& b, size_t at, size_t bytes, const std::string& text) {
    for (size_t i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
}

// Only nvmeAdmin reaches the drive's functions; the SCSI and ATA entries refuse everything.
// Identify and health data are rebuilt from the description at each request, while the self-test
// fields are the lasting state, changed by SelfTest, SelfTestLog and Finish with mutex_ held by
// nvmeAdmin.
class NvmeDrive final : public IResponder {
public:
    explicit NvmeDrive(const SimDiskConfig& c) : config_(c) {
        selfTest_ = ConfigValue(c, "self_test", "yes") != "no";
        selfTestCarried_ = ConfigValue(c, "admin_self_test", "yes") != "no";
        instant_ = ConfigValue(c, "selftest_instant", "no") == "yes";
        // Read as hexadecimal, so "a" means 10. Finish keeps only the low four bits.
        result_ = static_cast<uint8_t>(std::strtoul(ConfigValue(c, "selftest_result", "0").c_str(), nullptr, 16));
        // Zero would not do as a filler, since a zero result means a test that completed without
        // error.
        results_.fill(0x0F);  // every entry unused
    }

    // Only tells the platform's ability; SelfTest does not consult it and would still run a test
    // sent through nvmeAdmin.
    bool nvmeCarriesSelfTest() const override { return selfTestCarried_; }

    ScsiReply scsi(SimMedia&, const ScsiRequest& request) override {
        // The attempt is journaled although it is refused, so a SCSI probe of this drive can be
        // seen. ATA requests are refused without a record.
        if (request.cdb && request.cdbLength)
            RecordCommand(config_.descriptor.path,
                          {"scsi", std::vector<uint8_t>(request.cdb, request.cdb + request.cdbLength)});
        ScsiReply r;
        r.error = kErrorNotSupported;  // the kernel has no SCSI translation for NVMe
        return r;
    }
    AtaReply ata(SimMedia&, AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = kErrorNotSupported;
        return r;
    }

    uint32_t nvmeNamespace(uint32_t& nsid) override {
        nsid = 1;
        return 0;
    }

    NvmeAdminReply nvmeAdmin(SimMedia& media, const NvmeAdminRequest& q) override {
        Record(q);
        NvmeAdminReply reply;
        // Held for log reads as well, because reading the self-test log moves a running test
        // forward.
        std::lock_guard lock(mutex_);
        std::vector<uint8_t> data;
        // For Identify this byte selects the structure, for Get Log Page the log.
        const uint8_t low = q.cdw10 & 0xFF;
        switch (q.opcode) {
            case kNvmeIdentify:
                if (low == kCnsController)
                    data = Controller();
                else if (low == kCnsNamespace && q.nsid == 1)
                    data = Namespace(media);
                else
                    reply.status = kInvalidField;
                break;
            case kNvmeGetLogPage:
                if (low == kLogHealth)
                    data = Health();
                else if (low == kLogSelfTest)
                    data = SelfTestLog();
                else
                    reply.status = kInvalidLogPage;
                break;
            case kNvmeDeviceSelfTest: reply.status = SelfTest(q.cdw10 & 0x0F); break;
            default: reply.status = kInvalidOpcode;
        }
        if (q.data && q.dataLength) {
            // The whole buffer is cleared first, so a refused command or a structure shorter than
            // the buffer leaves no old bytes behind. A buffer smaller than the structure gets its
            // leading part.
            std::memset(q.data, 0, q.dataLength);
            // A refused command has no data, and an empty vector's data() may be null.
            if (!data.empty()) std::memcpy(q.data, data.data(), std::min<size_t>(data.size(), q.dataLength));
        }
        return reply;
    }

private:
    // A record is 13 bytes: the opcode, then nsid, cdw10 and cdw11, four bytes each with the
    // lowest first.
    void Record(const NvmeAdminRequest& q) {
        std::vector<uint8_t> bytes{q.opcode};
        for (const uint32_t v : {q.nsid, q.cdw10, q.cdw11})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        RecordCommand(config_.descriptor.path, {"nvme", bytes});
    }

    std::vector<uint8_t> Controller() const {
        std::vector<uint8_t> b(4096);
        Put(b, 0, 0x1B36, 2);  // vendor id
        PutText(b, 4, 20, ConfigValue(config_, "serial", "SIMNVME0001"));
        PutText(b, 24, 40, ConfigValue(config_, "model", "Simulated NVMe Drive"));
        PutText(b, 64, 8, ConfigValue(config_, "firmware", "1.0"));
        // Bit 4 announces Device Self-test. It follows the same flag that makes SelfTest refuse
        // the command, so what is announced and what works agree.
        Put(b, 256, selfTest_ ? 0x10 : 0, 2);  // OACS
        Put(b, 261, 0x02, 1);                  // LPA: log pages per namespace
        // NVMe gives temperatures in kelvin, so the default of 70 degrees is stored as 343.
        Put(b, 266, 273 + Number(config_, "warning_temperature", 70), 2);
        Put(b, 268, 273 + Number(config_, "critical_temperature", 80), 2);
        Put(b, 316, Number(config_, "extended_test_minutes", 10), 2);
        Put(b, 328, ConfigValue(config_, "sanitize", "no") == "yes" ? 0x3 : 0, 4);
        Put(b, 516, 1, 4);  // one namespace
        Put(b, 525, ConfigValue(config_, "write_cache", "yes") == "yes" ? 1 : 0, 1);
        return b;
    }

    std::vector<uint8_t> Namespace(SimMedia& media) const {
        std::vector<uint8_t> b(4096);
        const uint64_t blocks = media.config().sectors;
        // Size, capacity and use are all the full block count: the namespace appears fully
        // allocated.
        Put(b, 0, blocks, 8);
        Put(b, 8, blocks, 8);
        Put(b, 16, blocks, 8);
        // Two formats, 512 and 4096 bytes; the one in use matches the medium.
        b[25] = 1;  // NLBAF, zero-based
        b[26] = media.config().sectorSize == 4096 ? 1 : 0;
        // Format entries are four bytes each from offset 128, and their third byte is the block
        // size as a power of two: 2^9 is 512 and 2^12 is 4096.
        b[128 + 2] = 9;
        b[132 + 2] = 12;
        return b;
    }

    std::vector<uint8_t> Health() const {
        std::vector<uint8_t> b(512);
        b[0] = static_cast<uint8_t>(std::strtoul(ConfigValue(config_, "critical_warning", "0").c_str(), nullptr, 16));
        // The field starts at an odd offset, which is why it is written bytewise: 40 degrees is
        // 313, stored as 39 01.
        Put(b, 1, 273 + Number(config_, "temperature", 40), 2);
        b[3] = static_cast<uint8_t>(Number(config_, "spare", 100));
        b[4] = static_cast<uint8_t>(Number(config_, "spare_threshold", 10));
        b[5] = static_cast<uint8_t>(Number(config_, "percentage_used", 0));
        // These counters are 16 bytes wide. The low eight are written and the upper eight stay
        // zero from the vector's construction.
        Put(b, 32, Number(config_, "data_units_read", 0), 8);
        Put(b, 48, Number(config_, "data_units_written", 0), 8);
        Put(b, 112, Number(config_, "power_cycles", 0), 8);
        Put(b, 128, Number(config_, "power_on_hours", 0), 8);
        Put(b, 144, Number(config_, "unsafe_shutdowns", 0), 8);
        Put(b, 160, Number(config_, "media_errors", 0), 8);
        Put(b, 176, Number(config_, "error_log_entries", 0), 8);
        // Temperature sensors: "45, 50" puts 45 and 50 degrees in sensors 1 and 2.
        const std::string sensors = ConfigValue(config_, "temperature_sensors", "");
        size_t at = 200;
        // Eight two-byte sensors fit between 200 and 216, and further numbers are ignored. In "45,
        // 50" the first pass stores 318 at 200, the comma yields no number and is stepped over,
        // and 323 goes to 202. Sensors left at 0 count as absent.
        for (const char* p = sensors.c_str(); *p && at < 216;) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(p, &end, 10);
            if (end == p) {
                ++p;
                continue;
            }
            Put(b, at, 273 + v, 2);
            at += 2;
            p = end;
        }
        return b;
    }

    // The test advances before the log is filled in. After a start, nine reads show 10 to 90
    // percent; the tenth reaches 100, calls Finish, and already shows no test running and the new
    // result on top.
    std::vector<uint8_t> SelfTestLog() {
        std::vector<uint8_t> b(564);
        if (running_) {
            done_ += 10;
            if (done_ >= 100) Finish(result_);
        }
        b[0] = running_;
        b[1] = running_ ? done_ : 0;
        // Twenty entries of 28 bytes after a 4-byte header make up the 564 bytes. Only each
        // entry's status byte is set.
        for (size_t i = 0; i < results_.size(); ++i) b[4 + 28 * i] = results_[i];
        return b;
    }

    void Finish(uint8_t code) {
        // Rotating through reverse iterators moves every entry one place back and brings the
        // oldest to the front, where the next line overwrites it.
        std::rotate(results_.rbegin(), results_.rbegin() + 1, results_.rend());
        // The high half is the kind of test and the low half its outcome: an extended test that
        // passed gives 0x20, an aborted short one 0x11. running_ must still be set here, so it is
        // cleared only afterwards.
        results_[0] = static_cast<uint8_t>(running_ << 4 | (code & 0x0F));
        running_ = 0;
        done_ = 0;
    }

    uint16_t SelfTest(uint8_t code) {
        if (!selfTest_) return kInvalidOpcode;  // as a controller without the command answers
        // Code 0xF aborts. With no test running it still succeeds and adds no entry to the log.
        if (code == 0xF) {
            if (running_) Finish(0x1);
            return 0;
        }
        if (code != 1 && code != 2) return kInvalidField;
        if (running_) return kSelfTestInProgress;
        running_ = code;
        done_ = 0;
        // Finishing at once means the next log read finds no test running and the result already
        // in place.
        if (instant_) Finish(result_);
        return 0;
    }

    SimDiskConfig config_;
    bool selfTest_ = true;
    bool selfTestCarried_ = true;  // the platform can send Device Self-test
    bool instant_ = false;         // a self-test ends as soon as it starts
    uint8_t result_ = 0;
    std::mutex mutex_;
    uint8_t running_ = 0;                // the test in progress: 0 none, 1 short, 2 extended
    uint8_t done_ = 0;                   // percent
    std::array<uint8_t, 20> results_{};  // status bytes, newest first
};

}  // namespace

std::unique_ptr<IResponder> MakeNvmeDriveResponder(const SimDiskConfig& config) {
    return std::make_unique<NvmeDrive>(config);
}

}  // namespace kv::platform::sim
