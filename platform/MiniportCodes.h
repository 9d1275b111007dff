// Control codes of the SCSI-miniport SMART interface (not in the SDK headers):
// the transports choose them, the Windows device sends them and the simulated
// controllers check them.
#pragma once

#include <cstdint>

namespace kv::platform {

inline constexpr uint32_t kMiniportIdentify = 0x1B0501;
inline constexpr uint32_t kMiniportReadSmartAttribs = 0x1B0502;
inline constexpr uint32_t kMiniportReadSmartThresholds = 0x1B0503;
inline constexpr uint32_t kMiniportEnableSmart = 0x1B0504;
inline constexpr uint32_t kMiniportDisableSmart = 0x1B0505;
inline constexpr uint32_t kMiniportExecuteOfflineDiags = 0x1B0509;

}  // namespace kv::platform
