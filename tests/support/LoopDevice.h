// A loop device over a file the test made; needs root. Skips the test otherwise.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

namespace kv::test {

inline std::string RunCapture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buf{};
        while (fgets(buf.data(), buf.size(), p)) out += buf.data();
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class LoopDevice {
public:
    // Attaches the file with the given logical block size; path() is empty
    // when that was not possible.
    explicit LoopDevice(const std::string& file, unsigned logicalBlock = 512) {
        if (geteuid() != 0) return;
        path_ = RunCapture("losetup -b " + std::to_string(logicalBlock) + " -f --show '" + file + "' 2>/dev/null");
    }
    ~LoopDevice() {
        if (!path_.empty()) RunCapture("losetup -d " + path_ + " 2>&1");
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kv::test

#define KV_REQUIRE_LOOP(loop)                                                           \
    do {                                                                                \
        if ((loop).path().empty()) GTEST_SKIP() << "needs root and a free loop device"; \
    } while (0)
