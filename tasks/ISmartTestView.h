// What a SMART self-test's worker needs of its window: the description of
// the test, the status text, the progress gauge (0 to 10) and the state of
// the stop button. The desktop window implements it; tests and the terminal
// front end implement it without a screen.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ISmartTestView {
public:
    virtual ~ISmartTestView() = default;

    // Synchronous calls from the worker: each runs on the user interface thread
    // and returns when done.
    virtual void SetDescription(const std::string& text) = 0;  // lbDescription
    virtual void SetTestText(const std::string& text) = 0;     // lbTest
    virtual void SetGauge(int tenths) = 0;                     // SmTestGauge, 0 to 10

    // Polled by the worker from its own thread: cheap and thread-safe.
    virtual int32_t btStopModalResult() const = 0;  // 3 (abort) once Stop was pressed, else 0
};

}  // namespace kv
