// Whether standard output is a terminal: live redraws only make sense there.
#pragma once

namespace kv::cli {

bool StdoutIsTerminal();

// Ctrl+C while it lives is noted instead of ending the program: the command
// ends its work in order (the stop button of the desktop's windows).
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    bool Interrupted() const;

private:
    void (*fPrevious)(int);
};

}  // namespace kv::cli
