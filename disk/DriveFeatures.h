// The drive features both front ends set: the SetFeature parameter words, the
// standby timer's encoding and texts, and what the identity data says is on now.
#pragma once

#include <cstdint>
#include <string>

namespace kv::features {

// SetFeature words: high byte the operation, low byte the value.
inline constexpr uint16_t kAamOn = 0x4200;
inline constexpr uint16_t kAamOff = 0xC200;
inline constexpr uint16_t kApmOn = 0x0500;
inline constexpr uint16_t kApmOff = 0x8500;

// Only the low 8 bits of a level are sent.
inline constexpr uint16_t AamWord(int level, bool disable) {
    return static_cast<uint16_t>((disable ? kAamOff : kAamOn) | (level & 0xFF));
}
inline constexpr uint16_t ApmWord(int level, bool disable) {
    return static_cast<uint16_t>((disable ? kApmOff : kApmOn) | (level & 0xFF));
}
// High byte 0: the IDLE command with this standby timer.
inline constexpr uint16_t StandbyTimerWord(int value) { return static_cast<uint16_t>(value & 0xFF); }

// The standby timer positions the controls offer; 254 and 255 are never produced.
inline constexpr int kStandbyTimerMax = 253;
// "Disable", n x 5 " sec" up to 240, (n - 240) x 30 " min" up to 251, "21 min", "8-12 hours".
std::string StandbyTimerText(int position);

// What the identity data reports as set now.
struct TFeatureState {
    bool aamOn = false;               // word 86 bit 9
    uint8_t aamCurrent = 0;           // word 94 low byte
    uint8_t aamRecommended = 0;       // word 94 high byte
    bool apmOn = false;               // word 86 bit 3
    uint8_t apmCurrent = 0;           // word 91 low byte
    bool standbyTimerUsable = false;  // word 85 bit 3: power management enabled
};
// sector: 512 bytes of IDENTIFY DEVICE data.
TFeatureState ReadFeatureState(const uint8_t* sector);

}  // namespace kv::features
