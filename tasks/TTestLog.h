// Every line of a test's log, in bounded memory: the latest lines are kept for
// the window to show, all of them go to a temporary file that the report is
// written from. A failing disk logs a line or two per block, millions of them.
// Used from one thread (the window's).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tasks/TLogTail.h"

namespace kv {

class TTestLog {
public:
    // Without a temporary file (none can be made) every line stays in memory,
    // so that the report still holds them all.
    explicit TTestLog(size_t keep = kLogTailLines);

    void Add(const std::string& line);
    // Every line added, in order; false when the file could not be read back whole.
    bool ForEach(const std::function<void(const std::string&)>& each) const;
    std::vector<std::string> Lines() const;  // every line (for small logs: tests)

    uint64_t Total() const { return fTail.Total(); }
    // Lines no longer shown from memory, only in the file.
    uint64_t Dropped() const { return fTail.Dropped(); }
    bool Spooled() const { return fSpool != nullptr; }

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> fSpool;
    bool fSpoolFailed = false;  // a line could not be written: reading back says so
    TLogTail fTail;
};

}  // namespace kv
