/*
 * Trim cuts the front, then leaves the end to TrimEnd.
 */
#include "platform/Text.h"

namespace kv::platform {

namespace {

// Compared unsigned, or bytes from 0x80 up would count as blank where char is signed.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string TrimEnd(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && Blank(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && Blank(text[begin])) ++begin;
    return TrimEnd(text.substr(begin));
}

}  // namespace kv::platform
