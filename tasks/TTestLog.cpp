/*
 * Writes log lines to a scratch file as length-prefixed records ("abc" takes 4 + 3 bytes) and to
 * an in-memory tail, whose total tells a replay how many records it must find.
 */
#include "tasks/TTestLog.h"

#include <algorithm>
#include <limits>

#include "platform/Process.h"

namespace kv {

namespace {
// Each line is its length, then its bytes: a line may hold any byte, a line break too.
using RecordLength = uint32_t;
}  // namespace

// fSpool is declared before fTail, so it is already set when the tail's limit is chosen from it.
TTestLog::TTestLog(size_t keep)
    : fSpool(platform::OpenScratchFile()), fTail(fSpool ? keep : std::numeric_limits<size_t>::max()) {}

void TTestLog::Add(const std::string& line) {
    // After one failed write the file gets nothing more: a partial record would misalign all that
    // follow.
    if (fSpool && !fSpoolFailed) {
        const auto length = static_cast<RecordLength>(std::min<size_t>(line.size(), UINT32_MAX));
        fSpoolFailed = std::fwrite(&length, sizeof length, 1, fSpool.get()) != 1 ||
                       std::fwrite(line.data(), 1, length, fSpool.get()) != length;
    }
    fTail.Add(line);
}

// The callback must not call Add, which would write at the current read position.
bool TTestLog::ForEach(const std::function<void(const std::string&)>& each) const {
    if (!fSpool) {
        for (const auto& line : fTail.Lines()) each(line);
        return true;
    }
    std::FILE* f = fSpool.get();
    if (fSpoolFailed || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    std::string line;
    uint64_t read = 0;
    RecordLength length = 0;
    while (read < Total() && std::fread(&length, sizeof length, 1, f) == 1) {
        line.resize(length);
        if (length > 0 && std::fread(line.data(), 1, length, f) != length) break;
        each(line);
        ++read;
    }
    // Further lines are appended after the last one.
    return std::fseek(f, 0, SEEK_END) == 0 && read == Total();
}

std::vector<std::string> TTestLog::Lines() const {
    std::vector<std::string> lines;
    // When reading back fails, the result holds just the lines read until then.
    ForEach([&](const std::string& line) { lines.push_back(line); });
    return lines;
}

}  // namespace kv
