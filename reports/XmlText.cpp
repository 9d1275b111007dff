/*
 * Cleans text for XML by running the shared cleaner in its document shape.
 */
#include "reports/XmlText.h"

#include "disk/CleanText.h"

namespace kv::reports {

std::string CleanXmlText(std::string_view in) { return CleanText(in, TextShape::Document); }

}  // namespace kv::reports
