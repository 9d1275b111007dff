/*
 * Passes a keep-awake request to the platform when the flag changes; setting the same value again
 * does nothing.
 */
#include "tasks/TSystemCritical.h"

#include "platform/Process.h"

namespace kv {

void TSystemCritical::SetIsCritical(bool value) {
    if (value == FIsCritical) return;
    FIsCritical = value;
    ApplyIsCritical(value);
}

void TSystemCritical::ApplyIsCritical(bool value) { platform::KeepSystemAwake(value); }

}  // namespace kv
