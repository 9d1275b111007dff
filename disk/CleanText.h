// Text that comes from outside the program (drive answers, log lines) made
// safe to show, print and store: valid UTF-8 without control characters.
#pragma once

#include <string>
#include <string_view>

namespace kv {

enum class TextShape : unsigned char {
    Line,      // a drive string: tab, line feed, DEL and C1 controls go too (a terminal acts on them)
    Document,  // text for an XML document: tab and line feed stay
};

// Invalid UTF-8 and control characters become U+FFFD; everything else is kept as it is.
std::string CleanText(std::string_view in, TextShape shape);

}  // namespace kv
