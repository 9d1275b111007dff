/*
 * Words the standby timer positions and decodes the current feature state from the identity
 * sector.
 */
#include "disk/DriveFeatures.h"

#include "disk/engines/IdentitySector.h"

namespace kv::features {

std::string StandbyTimerText(int n) {
    if (n <= 0) return "Disable";
    if (n <= 240) return std::to_string(n * 5) + " sec";
    // The step changes from 5 seconds to 30 minutes: 240 gives "1200 sec", 241 "30 min" and 251
    // "330 min".
    if (n <= 251) return std::to_string((n - 240) * 30) + " min";
    if (n == 252) return "21 min";
    return "8-12 hours";
}

TFeatureState ReadFeatureState(const uint8_t* sector) {
    const uint16_t w85 = identity::Word(sector, 85);
    const uint16_t w86 = identity::Word(sector, 86);
    const uint16_t w91 = identity::Word(sector, 91);
    const uint16_t w94 = identity::Word(sector, 94);
    TFeatureState s;
    s.aamOn = w86 & 0x0200;
    s.aamCurrent = static_cast<uint8_t>(w94 & 0xFF);
    // A word 94 of 0x80FE gives recommended 128 and current 254.
    s.aamRecommended = static_cast<uint8_t>(w94 >> 8);
    s.apmOn = w86 & 0x0008;
    s.apmCurrent = static_cast<uint8_t>(w91 & 0xFF);
    s.standbyTimerUsable = w85 & 0x0008;
    return s;
}

}  // namespace kv::features
