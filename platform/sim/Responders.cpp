/*
 * Turns the kind named in a simulated disk's configuration into the responder that answers its
 * commands. Two kinds share a class that fails SCSI and ATA requests with one fixed error, three
 * go to makers of their own, and the rest are looked up in a table that pairs a name with an ATA
 * wrapping and a default for direct paths. A kind found nowhere yields null and a reason.
 */
#include "platform/sim/SimJournal.h"
#include "platform/sim/SimProvider.h"
#include "platform/sim/SimResponders.h"

namespace kv::platform::sim {

namespace {

// Answers every command with the same platform error: the generic kind
// (sector access only) and a drive that never answers in time.
class FixedErrorResponder final : public IResponder {
public:
    FixedErrorResponder(std::string path, uint32_t error) : path_(std::move(path)), error_(error) {}
    ScsiReply scsi(SimMedia&, const ScsiRequest& request) override {
        // The vector copies the command bytes, so a request with a null pointer or zero length is
        // left out of the record but still gets the error.
        if (request.cdb && request.cdbLength)
            RecordCommand(path_, {"scsi", std::vector<uint8_t>(request.cdb, request.cdb + request.cdbLength)});
        ScsiReply r;
        r.error = error_;
        return r;
    }
    AtaReply ata(SimMedia&, AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = error_;
        return r;
    }

private:
    std::string path_;
    uint32_t error_;
};

struct AtaKind {
    const char* kind;
    AtaWrapping wrapping;
    const char* directPaths;  // default of the ata_paths key
};

// "sat" and "bridge-sat" share a wrapping and differ in directPaths alone, so a new row needs both
// columns chosen.
constexpr AtaKind kAtaKinds[] = {
    {"ata", AtaWrapping::None, "ata"},
    {"sat", AtaWrapping::Sat, "ata"},
    {"bridge-none", AtaWrapping::None, ""},
    {"bridge-sat", AtaWrapping::Sat, ""},
    {"bridge-cypress", AtaWrapping::Cypress, ""},
    {"bridge-jmicron", AtaWrapping::JMicron, ""},
    {"bridge-sunplus", AtaWrapping::Sunplus, ""},
    {"bridge-prolific", AtaWrapping::Prolific, ""},
    {"bridge-e3", AtaWrapping::E3, ""},
    {"bridge-e0", AtaWrapping::E0, ""},
};

}  // namespace

std::unique_ptr<IResponder> MakeResponder(const SimDiskConfig& config, std::string& why) {
    const std::string& kind = config.kind;
    if (kind == "generic") return std::make_unique<FixedErrorResponder>(config.descriptor.path, kErrorNotSupported);
    if (kind == "timeout") return std::make_unique<FixedErrorResponder>(config.descriptor.path, kErrorTimeout);
    if (kind == "scsi") return MakeScsiDiskResponder(config);
    if (kind == "card-reader") return MakeCardReaderResponder(config);
    if (kind == "nvme") return MakeNvmeDriveResponder(config);
    // The ATA maker also receives why, so a null result can come from it as well as from the
    // unknown kind below.
    for (const auto& k : kAtaKinds)
        if (kind == k.kind) return MakeAtaDriveResponder(config, k.wrapping, k.directPaths, why);
    why = "unknown kind '" + kind + "'";
    return nullptr;
}

}  // namespace kv::platform::sim
