// Reads a captured drive of fixtures/smart-blobs: tagged 512-byte sections
// (IDFY, SMDT, SMTH), each a 4-byte tag, a 4-byte big-endian length and the bytes.
#pragma once

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/SimDiskSet.h"

namespace kv::test {

using CaptureSector = std::array<uint8_t, 512>;

inline std::map<std::string, CaptureSector> ReadCapture(const std::string& name) {
    std::ifstream in(Blob(name), std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, CaptureSector> out;
    for (size_t at = 0; at + 8 <= b.size();) {
        const std::string tag(b.begin() + long(at), b.begin() + long(at + 4));
        const size_t n = size_t(b[at + 4]) << 24 | size_t(b[at + 5]) << 16 | size_t(b[at + 6]) << 8 | b[at + 7];
        if (n == 512 && at + 8 + n <= b.size()) std::copy_n(b.begin() + long(at + 8), 512, out[tag].begin());
        at += 8 + n;
    }
    return out;
}

}  // namespace kv::test
