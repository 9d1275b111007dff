// Text from outside (drive answers, log lines) made fit for an XML document.
#pragma once

#include <string>
#include <string_view>

namespace kv::reports {

// Invalid UTF-8 and control characters other than tab and line feed become
// U+FFFD; everything else is kept as it is.
std::string CleanXmlText(std::string_view in);

}  // namespace kv::reports
