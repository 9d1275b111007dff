/*
 * Copies the input one UTF-8 sequence at a time: ValidSequence decodes and checks the sequence at
 * a position, Allowed judges its code point for the wanted shape, and CleanText copies it or puts
 * in a replacement character.
 */
#include "disk/CleanText.h"

#include <cstdint>

namespace kv {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool Allowed(uint32_t cp, TextShape shape) {
    // Has to precede the next test, which refuses everything else below 0x20, carriage return
    // included, in both shapes.
    if (cp == '\t' || cp == '\n') return shape == TextShape::Document;
    if (cp < 0x20) return false;
    if (shape == TextShape::Line && (cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))) return false;
    // Surrogates and the two non-characters XML refuses.
    return !((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF);
}

// Length of the valid UTF-8 sequence at `at` holding an allowed character; 0 when there is none.
size_t ValidSequence(std::string_view in, size_t at, TextShape shape) {
    const auto c = static_cast<unsigned char>(in[at]);
    size_t len;
    // The smallest code point that needs this length. C0 AF decodes to 0x2F, below the 0x80 of two
    // bytes, so it is refused as overlong.
    uint32_t cp, least;
    if (c < 0x80) {
        len = 1, cp = c, least = 0;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1Fu, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0Fu, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (at + len > in.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(in[at + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3Fu);
    }
    // Overlong forms and code points beyond Unicode.
    if (cp < least || cp > 0x10FFFF) return 0;
    return Allowed(cp, shape) ? len : 0;
}

}  // namespace

std::string CleanText(std::string_view in, TextShape shape) {
    std::string out;
    out.reserve(in.size());
    for (size_t at = 0; at < in.size();) {
        if (const size_t len = ValidSequence(in, at, shape)) {
            out.append(in.substr(at, len));
            at += len;
        } else {
            out.append(kReplacement);
            // Moves on by one byte only, so good text after a broken sequence survives: E2 82 41
            // gives two replacements and then "A".
            ++at;
        }
    }
    return out;
}

}  // namespace kv
