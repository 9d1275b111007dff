/*
 * Builds SCSI command blocks, sends them through the device's pass-through call and reduces the
 * answer in two stages. Send sorts the reply into an Outcome and keeps the sense bytes and
 * platform error beside it; TypedResult later decodes those same bytes to say why a command
 * failed. Inquiry and ReadCapacity10 look at the Outcome alone and give up the reason, while
 * StartStopUnit hands the typed result on. Nothing is kept between calls.
 */
#include "disk/transport/PlainScsi.h"

#include "disk/DiskTypes.h"
#include "platform/ScsiSense.h"

namespace kv::scsi {

namespace {

platform::DecodedSense Decoded(const CommandResult& r) {
    return platform::DecodeSense(std::span<const uint8_t>(r.sense, kPlainSenseLength));
}

}  // namespace

CommandResult Send(platform::IDevice& dev, const std::vector<uint8_t>& cdb, platform::DataDirection dir, uint8_t* data,
                   uint32_t dataLength, uint32_t timeoutSeconds) {
    CommandResult r;
    platform::ScsiRequest req;
    req.cdb = cdb.data();
    req.cdbLength = static_cast<uint8_t>(cdb.size());
    req.direction = dir;
    req.data = data;
    req.dataLength = dataLength;
    req.sense = r.sense;
    req.senseLength = kPlainSenseLength;
    req.timeoutSeconds = timeoutSeconds;
    const platform::ScsiReply reply = dev.scsi(req);
    r.platformError = reply.error;
    // Status and sense are looked at only when the call itself reported no error. The time-out has
    // to be tested before the general error branch, which would otherwise take it as Failed.
    if (reply.error == platform::kErrorTimeout) {
        r.outcome = Outcome::TimedOut;
    } else if (reply.error != 0) {
        r.outcome = Outcome::Failed;
    } else if (platform::IsCheckCondition(reply.scsiStatus, Decoded(r))) {
        r.outcome = Outcome::CheckCondition;
    } else if (reply.scsiStatus != platform::kStatusGood && reply.scsiStatus != platform::kConditionMet) {
        r.outcome = Outcome::Failed;  // busy, reservation conflict, task set full ...
    } else {
        r.outcome = Outcome::Success;
    }
    return r;
}

uint32_t PackResult(const CommandResult& r) { return TypedResult(r).Code(); }

TDiskResult TypedResult(const CommandResult& r) {
    if (r.outcome == Outcome::Success) return {};
    if (r.outcome == Outcome::TimedOut) return TDiskResult::Of(TResultKind::ScsiNoSense);
    // platformError is 0 here when the call went through but the target answered with a status
    // such as busy.
    if (r.outcome == Outcome::Failed) return TDiskResult::Of(TResultKind::ScsiNoSense, r.platformError);
    // Sense key 5 with additional code 0x20 and qualifier 0 packs to 0x052000. A packed value of 0
    // would read as success, so a check condition without usable sense becomes ScsiNoSense
    // instead.
    const uint32_t packed = Decoded(r).Packed();
    return packed == 0 ? TDiskResult::Of(TResultKind::ScsiNoSense) : TDiskResult::Of(TResultKind::ScsiSense, packed);
}

std::vector<uint8_t> InquiryCdb(uint8_t allocationLength) { return {0x12, 0x00, 0x00, 0x00, allocationLength, 0x00}; }

std::vector<uint8_t> ReadCapacity10Cdb() { return std::vector<uint8_t>{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

std::vector<uint8_t> StartStopUnitCdb(bool start) {
    // Bit 0 of the second byte asks for an immediate answer: success means the drive accepted the
    // command, not that the spindle has finished starting or stopping.
    return {0x1B, 0x01, 0x00, 0x00, static_cast<uint8_t>(start ? 0x01 : 0x00), 0x00};
}

bool Inquiry(platform::IDevice& dev, uint8_t* buffer, uint8_t length) {
    return Send(dev, InquiryCdb(length), platform::DataDirection::In, buffer, length, 3).outcome == Outcome::Success;
}

bool ReadCapacity10(platform::IDevice& dev, uint32_t& lastLba, uint32_t& blockLength) {
    uint8_t reply[8] = {};
    if (Send(dev, ReadCapacity10Cdb(), platform::DataDirection::In, reply, 8, 3).outcome != Outcome::Success)
        return false;
    // Both fields are big-endian, so 00 00 02 00 gives 512. The casts keep a top byte of 0x80 or
    // more from being shifted into the sign bit of an int. On failure the outputs are left
    // untouched.
    lastLba = uint32_t(reply[0]) << 24 | uint32_t(reply[1]) << 16 | uint32_t(reply[2]) << 8 | reply[3];
    blockLength = uint32_t(reply[4]) << 24 | uint32_t(reply[5]) << 16 | uint32_t(reply[6]) << 8 | reply[7];
    return true;
}

TDiskResult StartStopUnit(platform::IDevice& dev, bool start) {
    return TypedResult(Send(dev, StartStopUnitCdb(start), platform::DataDirection::None, nullptr, 0, 10));
}

}  // namespace kv::scsi
