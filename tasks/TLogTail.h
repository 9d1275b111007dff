// The latest lines of a test's log, up to a bound, and the count of every line
// written. A failing disk logs a line per block: the full list belongs in the
// test's report file, written as the lines come, not in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kv {

inline constexpr size_t kLogTailLines = 1000;

class TLogTail {
public:
    explicit TLogTail(size_t keep = kLogTailLines) : fKeep(keep) {}

    void Add(std::string line) {
        ++fTotal;
        if (fKeep == 0) return;
        if (fLines.size() == fKeep) fLines.pop_front();
        fLines.push_back(std::move(line));
    }
    // The kept lines, oldest first.
    std::vector<std::string> Lines() const { return {fLines.begin(), fLines.end()}; }
    // Every line added, kept or not.
    uint64_t Total() const { return fTotal; }
    // Lines no longer kept (the oldest ones).
    uint64_t Dropped() const { return fTotal - fLines.size(); }

private:
    size_t fKeep;
    std::deque<std::string> fLines;
    uint64_t fTotal = 0;
};

}  // namespace kv
