// Pieces every simulated SCSI target shares: replies with data or sense,
// the standard INQUIRY data and the commands all simulated disks answer alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/sim/SimConfig.h"

namespace kv::platform::sim {

std::string ConfigValue(const SimDiskConfig& config, const char* key, const std::string& fallback);

// GOOD status; copies as much of data as the request has room for.
ScsiReply Good(const ScsiRequest& request, const uint8_t* data = nullptr, size_t length = 0);
// CHECK CONDITION with fixed-format sense.
ScsiReply CheckCondition(const ScsiRequest& request, uint8_t key, uint8_t asc, uint8_t ascq);
inline ScsiReply InvalidOpcode(const ScsiRequest& r) { return CheckCondition(r, 0x05, 0x20, 0x00); }
inline ScsiReply InvalidField(const ScsiRequest& r) { return CheckCondition(r, 0x05, 0x24, 0x00); }
inline ScsiReply NoMedium(const ScsiRequest& r) { return CheckCondition(r, 0x02, 0x3A, 0x00); }

struct InquiryData {
    uint8_t version = 6;
    uint16_t versionDescriptor = 0x0060;
    bool removable = false;
    std::string vendor, product, revision, serial;
};
// The defaults, replaced by the keys vendor, product, revision, inquiry_serial,
// inquiry_version, version_descriptor and removable of the description.
InquiryData InquiryFromConfig(const SimDiskConfig& config, InquiryData defaults);
std::vector<uint8_t> InquiryReply(const InquiryData& data);  // 96 bytes

// INQUIRY (standard data), READ CAPACITY (10), TEST UNIT READY and
// START STOP UNIT; nullopt for any other command. Without a medium READ
// CAPACITY and TEST UNIT READY answer NOT READY, medium not present.
std::optional<ScsiReply> AnswerCommon(const ScsiRequest& request, const InquiryData& inquiry,
                                      const SimDiskConfig& media, bool hasMedium = true);

}  // namespace kv::platform::sim
