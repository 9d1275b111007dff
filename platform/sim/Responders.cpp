#include "platform/sim/SimProvider.h"

namespace kv::platform::sim {

namespace {

// A disk that carries no commands at all (the generic kind): sector access only.
class SilentResponder final : public IResponder {
public:
    ScsiReply scsi(SimMedia&, const ScsiRequest&) override {
        ScsiReply r;
        r.error = kErrorNotSupported;
        return r;
    }
    AtaReply ata(SimMedia&, AtaPath, AtaRequest&) override {
        AtaReply r;
        r.error = kErrorNotSupported;
        return r;
    }
};

}  // namespace

std::unique_ptr<IResponder> MakeResponder(const SimDiskConfig& config) {
    if (config.kind == "generic") return std::make_unique<SilentResponder>();
    return nullptr;
}

}  // namespace kv::platform::sim
