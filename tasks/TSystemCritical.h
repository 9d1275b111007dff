// Keeps the system and the display awake while a surface test runs. The
// request belongs to the thread that sets it, so the worker sets and clears it.
#pragma once

namespace kv {

class TSystemCritical {
public:
    TSystemCritical() = default;
    ~TSystemCritical() { SetIsCritical(false); }
    TSystemCritical(const TSystemCritical&) = delete;
    TSystemCritical& operator=(const TSystemCritical&) = delete;

    bool IsCritical() const { return FIsCritical; }
    void SetIsCritical(bool value);

private:
    void ApplyIsCritical(bool value);
    bool FIsCritical = false;
};

}  // namespace kv
