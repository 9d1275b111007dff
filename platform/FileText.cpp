/*
 * Reads in binary mode, so line ends arrive unchanged, and checks the stream again after reading;
 * an empty file gives an empty string, not nullopt.
 */
#include "platform/FileText.h"

#include <fstream>
#include <iterator>

namespace kv::platform {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;  // a folder, or a read error
    }
}

}  // namespace kv::platform
