// ATA drives as the platform meets them: directly on an ATA port, behind a
// SCSI layer that translates SAT ATA PASS-THROUGH, or behind a USB or FireWire
// bridge that knows exactly one vendor wrapping and refuses every other one.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>

#include "platform/MiniportCodes.h"
#include "platform/SatCommand.h"
#include "platform/ScsiSense.h"
#include "platform/sim/SimAtaDrive.h"
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimResponders.h"
#include "platform/sim/SimScsi.h"

namespace kv::platform::sim {

namespace {

// Each successful data-in command reports exactly this many bytes transferred, however large the
// caller's buffer is. Forward also refuses a smaller buffer.
constexpr uint32_t kSector = 512;

// A task file pulled out of a vendor or SAT command block. Register 0 holds the feature code and
// register 6 the command; Take fills indexes 0 to 6, so index 7 stays 0.
struct Unwrapped {
    std::string carrier;
    uint8_t registers[8] = {};
    bool dataIn = false;
};

// NotMine lets the block go on to the ordinary SCSI commands, BadField ends in an invalid-field
// reply, and Ok sends the registers to the drive.
enum class Decode { NotMine, BadField, Ok };

// Register i comes from cdb[offsets[i]]. Nothing is bounds-checked here, so a caller must first
// make sure cdbLength covers the largest offset.
void Take(Unwrapped& u, const uint8_t* cdb, const std::array<uint8_t, 7>& offsets) {
    for (size_t i = 0; i < offsets.size(); ++i) u.registers[i] = cdb[offsets[i]];
}

// The bridge's reading of a command block; offsets are those of each wrapping.
Decode Unwrap(AtaWrapping w, const ScsiRequest& r, Unwrapped& u) {
    const uint8_t* c = r.cdb;
    const uint8_t op = c[0];
    switch (w) {
        case AtaWrapping::Sat:
            // Opcode and length must both match. A SAT opcode in too short a block is NotMine, so
            // it is never read past its end.
            if (op == sat::kOpcode12 && r.cdbLength >= 12) {
                u.carrier = "sat12";
                Take(u, c, sat::kRegisterOffsets12);
            } else if (op == sat::kOpcode16 && r.cdbLength >= 16) {
                u.carrier = "sat16";
                Take(u, c, sat::kRegisterOffsets16);
            } else {
                return Decode::NotMine;
            }
            {
                // The protocol sits in bits 1 to 4 of byte 1; the shift drops the extend bit and
                // the mask the bits above. For example 0x08 gives 4, PIO data-in.
                const auto protocol = static_cast<sat::Protocol>((c[1] >> 1) & 0x0F);
                if (protocol != sat::Protocol::NonData && protocol != sat::Protocol::PioDataIn) return Decode::BadField;
                u.dataIn = protocol == sat::Protocol::PioDataIn;
            }
            return Decode::Ok;
        case AtaWrapping::Cypress:
            if (op != 0x24 || r.cdbLength < 16) return Decode::NotMine;
            // Once the opcode matches, the fixed signature bytes must match too, or the block is
            // refused as malformed instead of being tried as another SCSI command.
            if (c[1] != 0x24 || c[3] != 0xBE) return Decode::BadField;
            u.carrier = "cypress";
            Take(u, c, {6, 7, 8, 9, 10, 11, 12});
            u.dataIn = c[4] != 0;
            return Decode::Ok;
        case AtaWrapping::JMicron:
            if (op != 0xDF || r.cdbLength < 12) return Decode::NotMine;
            u.carrier = "jmicron";
            Take(u, c, {5, 6, 7, 8, 9, 10, 11});
            u.dataIn = (c[1] & 0x10) != 0;
            // Bytes 3 and 4 are a big-endian byte count: 0x02, 0x00 makes 512. It is checked for
            // data-in commands alone, so a non-data block may carry anything there.
            if (u.dataIn && (c[3] << 8 | c[4]) != kSector) return Decode::BadField;
            return Decode::Ok;
        case AtaWrapping::Sunplus:
            if (op != 0xF8 || r.cdbLength < 12) return Decode::NotMine;
            if (c[2] != 0x22) return Decode::BadField;
            u.carrier = "sunplus";
            Take(u, c, {5, 6, 7, 8, 9, 10, 11});
            u.dataIn = c[3] == 0x10;
            if (u.dataIn && c[4] != 1) return Decode::BadField;
            return Decode::Ok;
        case AtaWrapping::Prolific:
            if (op != 0xD8 || r.cdbLength < 16) return Decode::NotMine;
            // Byte 1 is part of the signature and also gives the direction: 0x15 reads data, 0x05
            // moves none.
            if (c[4] != 0x06 || c[5] != 0x7B || (c[1] != 0x15 && c[1] != 0x05)) return Decode::BadField;
            u.carrier = "prolific";
            // The feature register stands apart at byte 3, because the signature and the transfer
            // length occupy the bytes before the other six.
            Take(u, c, {3, 10, 11, 12, 13, 14, 15});
            u.dataIn = c[1] == 0x15;
            // The length is four big-endian bytes, so 00 00 02 00 makes 512. The casts keep the
            // top byte from being shifted into the sign bit of an int.
            if (u.dataIn && (uint32_t(c[6]) << 24 | uint32_t(c[7]) << 16 | uint32_t(c[8]) << 8 | c[9]) != kSector)
                return Decode::BadField;
            return Decode::Ok;
        case AtaWrapping::E3:
            if (op != 0xE3 || r.cdbLength < 12) return Decode::NotMine;
            u.carrier = "e3";
            Take(u, c, {2, 3, 4, 5, 6, 7, 8});
            // This wrapping has no direction field that is read here, so the request's own
            // direction decides. Forward's direction comparison therefore cannot fail for it,
            // though the buffer size check still can.
            u.dataIn = r.direction == DataDirection::In;
            return Decode::Ok;
        case AtaWrapping::E0:
            if (op != 0xE0 || r.cdbLength < 10) return Decode::NotMine;
            if (c[9] != 0x4C) return Decode::BadField;
            u.carrier = "e0";
            Take(u, c, {2, 3, 4, 5, 6, 7, 8});
            u.dataIn = r.direction == DataDirection::In;
            return Decode::Ok;
        case AtaWrapping::None: return Decode::NotMine;
    }
    return Decode::NotMine;
}

// SAT answers a failed command with descriptor sense carrying the ATA registers.
ScsiReply SatFailure(const ScsiRequest& r, const uint8_t (&regs)[8]) {
    uint8_t sense[22] = {0x72,    0x0B, 0x00,    0x00, 0,       0, 0,       14, 0x09,    0x0C,    0x00,
                         regs[0], 0,    regs[1], 0,    regs[2], 0, regs[3], 0,  regs[4], regs[5], regs[6]};
    if (r.sense) std::memcpy(r.sense, sense, std::min<size_t>(sizeof sense, r.senseLength));
    ScsiReply reply;
    reply.scsiStatus = kCheckCondition;
    return reply;
}

// The same names serve as the words allowed in "ata_paths" and as journal carriers, so changing
// one changes both what a description may permit and what a journal reader looks for.
const char* CarrierOf(AtaPath path) {
    switch (path) {
        case AtaPath::AtaPassThrough: return "ata";
        case AtaPath::IdePassThrough: return "ide";
        case AtaPath::SmartDriver: return "smart_driver";
        case AtaPath::Miniport: return "miniport";
    }
    return "ata";
}

// The miniport control code each command must arrive with.
uint32_t MiniportCodeFor(const uint8_t (&regs)[8]) {
    // Identify is known by the command register alone; SMART commands are told apart by the
    // feature register. Registers with 0xB0 in index 6 and 0xD0 in index 0 need
    // kMiniportReadSmartAttribs. A command not listed gives 0, which ata() then compares like any
    // other code.
    if (regs[6] == 0xEC) return kMiniportIdentify;
    if (regs[6] != 0xB0) return 0;
    switch (regs[0]) {
        case 0xD0: return kMiniportReadSmartAttribs;
        case 0xD1: return kMiniportReadSmartThresholds;
        case 0xD8: return kMiniportEnableSmart;
        case 0xD9: return kMiniportDisableSmart;
        case 0xD4: return kMiniportExecuteOfflineDiags;
        default: return 0;
    }
}

// Splits at commas and removes blanks and control characters even inside an item: "ata,
// smart_driver" gives two words, and "a b" would give "ab". Empty items vanish, so an empty text
// yields an empty set and leaves no direct path open.
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char ch) { return ch <= 32; }), item.end());
        if (!item.empty()) out.insert(item);
    }
    return out;
}

// Builds the identity that the constructor hands to InquiryFromConfig as its defaults. A SAT layer
// shows the drive behind it, while a bridge shows only itself.
InquiryData DefaultInquiry(AtaWrapping w, const SimAtaDrive& drive) {
    InquiryData d;
    if (w == AtaWrapping::Sat) {
        // As a SCSI layer presents an ATA disk: vendor "ATA", the model, the firmware's tail.
        char model[41] = {}, firmware[9] = {};
        // ATA identify strings store the two characters of each word swapped, and i ^ 1 swaps them
        // back: i = 0 reads byte 55 and i = 1 reads byte 54. The arrays hold one element more than
        // is copied, so they stay terminated.
        for (int i = 0; i < 40; ++i) model[i] = static_cast<char>(drive.identity()[size_t(54 + (i ^ 1))]);
        for (int i = 0; i < 8; ++i) firmware[i] = static_cast<char>(drive.identity()[size_t(46 + (i ^ 1))]);
        std::string fw(firmware);
        while (!fw.empty() && static_cast<unsigned char>(fw.back()) <= 32) fw.pop_back();
        d.vendor = "ATA";
        d.product = std::string(model).substr(0, 16);
        // Trailing blanks are gone by now, so the last four characters are real ones: firmware
        // "ABCD1234" gives "1234", and "1.0" is kept whole.
        d.revision = fw.size() > 4 ? fw.substr(fw.size() - 4) : fw;
        d.version = 5;
    } else {
        d.vendor = "USB";
        d.product = "Bridge";
        d.revision = "0100";
        d.version = 0;
        d.versionDescriptor = 0;
    }
    return d;
}

// Joins one simulated drive to the ways of reaching it. scsi() unwraps a command block and passes
// it to Forward, ata() takes registers directly, and both end in drive_.Execute, so drive state is
// shared between the routes.
class AtaDriveResponder final : public IResponder {
public:
    AtaDriveResponder(const SimDiskConfig& config, AtaWrapping wrapping, const char* directDefault)
        : config_(config),
          wrapping_(wrapping),
          drive_(config),
          direct_(Words(ConfigValue(config, "ata_paths", directDefault))),
          inquiry_(InquiryFromConfig(config, DefaultInquiry(wrapping, drive_))) {}

    // The constructor cannot return a failure, so a drive that rejects its description leaves its
    // text in error(). MakeAtaDriveResponder checks this before handing the object out.
    bool usable() const { return drive_.error().empty(); }
    const std::string& error() const { return drive_.error(); }

    ScsiReply scsi(SimMedia& media, const ScsiRequest& r) override {
        if (!r.cdb || r.cdbLength == 0) return InvalidOpcode(r);
        // Recorded before decoding, so refused blocks appear in the journal too. A wrapped command
        // that is accepted leaves two records, this one and the one Forward adds under its
        // carrier.
        Record("scsi", r.cdb, r.cdbLength);
        Unwrapped u;
        switch (Unwrap(wrapping_, r, u)) {
            case Decode::BadField: return InvalidField(r);
            case Decode::Ok: return Forward(r, u);
            case Decode::NotMine: break;
        }
        if (auto common = AnswerCommon(r, inquiry_, media.config())) return *common;
        return InvalidOpcode(r);
    }

    AtaReply ata(SimMedia&, AtaPath path, AtaRequest& request) override {
        AtaReply reply;
        const char* carrier = CarrierOf(path);
        // A path that is not allowed is refused before anything is recorded, so the journal shows
        // only what got through to the drive.
        if (!direct_.count(carrier)) {
            reply.error = kErrorNotSupported;
            return reply;
        }
        Record(carrier, request.registers, 8);
        // The driver accepted the call but the control code does not suit the registers, so the
        // refusal goes in the miniport return code and not in the error field. The attempt is
        // already journaled.
        if (path == AtaPath::Miniport && request.miniportControlCode != MiniportCodeFor(request.registers)) {
            reply.miniportReturnCode = 1;
            return reply;
        }
        // A data-in request with a zero length is run as a command without data.
        const bool dataIn = request.dataIn && request.dataLength > 0;
        const auto out = drive_.Execute(carrier, request.registers, dataIn ? request.data : nullptr,
                                        dataIn ? request.dataLength : 0);
        std::copy(std::begin(out.registers), std::end(out.registers), reply.registers);
        // The registers are copied for all paths, but these two do not vouch for them, so a caller
        // must look at this flag before using them.
        reply.registersValid = path != AtaPath::Miniport && path != AtaPath::SmartDriver;
        if (!out.ok) {
            if (path == AtaPath::Miniport)
                reply.miniportReturnCode = 1;
            else
                reply.error = kErrorIo;
            return reply;
        }
        reply.dataTransferred = dataIn ? kSector : 0;
        return reply;
    }

private:
    void Record(const std::string& carrier, const uint8_t* bytes, size_t n) {
        RecordCommand(config_.descriptor.path, {carrier, std::vector<uint8_t>(bytes, bytes + n)});
    }

    ScsiReply Forward(const ScsiRequest& r, const Unwrapped& u) {
        const bool room = r.direction == DataDirection::In && r.data && r.dataLength >= kSector;
        // The direction in the wrapping must agree with the one the transport was given, and
        // data-in needs room for a whole sector. This comes before Record, so a mismatch leaves no
        // task file in the journal.
        if (u.dataIn != (r.direction == DataDirection::In) || (u.dataIn && !room)) return InvalidField(r);
        Record(u.carrier, u.registers, 8);
        const auto out =
            drive_.Execute(u.carrier, u.registers, u.dataIn ? r.data : nullptr, u.dataIn ? r.dataLength : 0);
        if (out.ok) {
            ScsiReply reply;
            reply.dataTransferred = u.dataIn ? kSector : 0;
            return reply;
        }
        // Only SAT hands the ATA registers back after a failure; the other wrappings report just
        // an aborted command, so the cause is lost to the host.
        if (wrapping_ == AtaWrapping::Sat) return SatFailure(r, out.registers);
        return CheckCondition(r, 0x0B, 0x00, 0x00);  // aborted command
    }

    SimDiskConfig config_;
    AtaWrapping wrapping_;
    // Must stay declared before inquiry_: members are initialised in this order, and
    // DefaultInquiry reads this drive's identity.
    SimAtaDrive drive_;
    std::set<std::string> direct_;
    InquiryData inquiry_;
};

}  // namespace

// Returns null and fills why when the drive's description is unusable; on success why is left as
// it was.
std::unique_ptr<IResponder> MakeAtaDriveResponder(const SimDiskConfig& config, AtaWrapping wrapping,
                                                  const char* directDefault, std::string& why) {
    auto r = std::make_unique<AtaDriveResponder>(config, wrapping, directDefault);
    if (!r->usable()) {
        why = r->error();
        return nullptr;
    }
    return r;
}

}  // namespace kv::platform::sim
