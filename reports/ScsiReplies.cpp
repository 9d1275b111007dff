/*
 * Turns the raw bytes of log page, mode page and defect list replies into structs. Each parser
 * first checks that a whole header came, then holds the lengths the drive states against the bytes
 * received, and only then cuts out values, joining multi-byte fields with BigEndian. Both log page
 * parsers leave the header and the page code to ParseLogHeader. Failures come back as text built
 * by Malformed, so a caller must test that text before using the output argument.
 */
#include "reports/ScsiReplies.h"

namespace kv::reports::scsi {

namespace {

constexpr uint8_t kPageCodeBits = 0x3F;
constexpr size_t kLogParameterHeaderLength = 4;

// The result is 32 bits wide, so a span of more than four bytes would lose its leading ones. Bytes
// 01 F4 give 500; an empty span gives 0.
uint32_t BigEndian(Reply bytes) {
    uint32_t v = 0;
    for (const uint8_t b : bytes) v = v << 8 | b;
    return v;
}

std::string Malformed(const std::string& what) { return std::string(kMalformed) + ": " + what; }

std::string Count(size_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

}  // namespace

std::string ParseLogHeader(Reply reply, uint8_t askedPage, uint16_t& length) {
    if (reply.size() < kLogHeaderLength)
        return Malformed("a log page header needs 4 bytes, " + Count(reply.size(), "byte") + " came");
    // The top two bits are not part of the page number: a received 0x4D still matches the asked
    // page 0x0D.
    const uint8_t code = reply[0] & kPageCodeBits;
    if (code != askedPage)
        return Malformed("log page " + std::to_string(askedPage) + " was asked for, page " + std::to_string(code) +
                         " came");
    length = static_cast<uint16_t>(BigEndian(reply.subspan(2, 2)));
    return {};
}

std::string ParseLogPage(Reply reply, uint8_t askedPage, TLogPage& page) {
    uint16_t length = 0;
    if (auto error = ParseLogHeader(reply, askedPage, length); !error.empty()) return error;
    const size_t end = kLogHeaderLength + length;
    // Past this check every index below end can be read. Bytes after end are ignored.
    if (end > reply.size())
        return Malformed("log page " + std::to_string(askedPage) + " says " + Count(length, "byte") + " follow, " +
                         Count(reply.size() - kLogHeaderLength, "byte") + " came");
    // From here on the old contents of page are gone, and an error further down leaves the
    // parameters parsed before it in place.
    page = {reply[0], {}};
    // Each turn advances by at least the four header bytes, even for an empty value, so the loop
    // ends. With a page length of 8 and one value of 4 bytes, at goes from 4 to 12, which is end.
    for (size_t at = kLogHeaderLength; at < end;) {
        if (at + kLogParameterHeaderLength > end)
            return Malformed("log page " + std::to_string(askedPage) + " ends inside a parameter header");
        TLogParameter p;
        p.code = static_cast<uint16_t>(BigEndian(reply.subspan(at, 2)));
        p.control = reply[at + 2];
        const size_t valueLength = reply[at + 3];
        const size_t valueAt = at + kLogParameterHeaderLength;
        if (valueAt + valueLength > end)
            return Malformed("parameter " + std::to_string(p.code) + " of log page " + std::to_string(askedPage) +
                             " runs past the end of the page");
        p.value.assign(reply.begin() + long(valueAt), reply.begin() + long(valueAt + valueLength));
        page.parameters.push_back(std::move(p));
        at = valueAt + valueLength;
    }
    return {};
}

std::string ParseSupportedPages(Reply reply, std::vector<uint8_t>& pages) {
    uint16_t length = 0;
    if (auto error = ParseLogHeader(reply, 0, length); !error.empty()) return error;
    if (kLogHeaderLength + length > reply.size())
        return Malformed("the supported log pages list says " + Count(length, "byte") + " follow, " +
                         Count(reply.size() - kLogHeaderLength, "byte") + " came");
    pages.assign(reply.begin() + long(kLogHeaderLength), reply.begin() + long(kLogHeaderLength + length));
    return {};
}

// The range is not checked here, unlike in At: first + length must stay within the neededLength
// the page was parsed with.
uint32_t TModePage::Field(size_t first, size_t length) const { return BigEndian(Reply(bytes).subspan(first, length)); }

std::string ParseModePage(Reply reply, uint8_t askedPage, size_t neededLength, TModePage& page) {
    if (reply.size() < kModeHeaderLength)
        return Malformed("a mode parameter header needs 4 bytes, " + Count(reply.size(), "byte") + " came");
    // The mode data length counts the bytes after itself.
    const size_t total = size_t(reply[0]) + 1;
    if (total > reply.size())
        return Malformed("the mode data says " + Count(total, "byte") + ", " + Count(reply.size(), "byte") + " came");
    const size_t descriptors = reply[3];
    const size_t at = kModeHeaderLength + descriptors;
    // Both the page code and the length byte must be there before they are read. With 8 bytes of
    // descriptors the page starts at 12, so total must be at least 14.
    if (at + 2 > total)
        return Malformed("mode page " + std::to_string(askedPage) + " is missing after " + Count(descriptors, "byte") +
                         " of block descriptors");
    const uint8_t code = reply[at] & kPageCodeBits;
    if (code != askedPage)
        return Malformed("mode page " + std::to_string(askedPage) + " was asked for, page " + std::to_string(code) +
                         " came");
    // The page's length byte counts neither itself nor the page code byte, hence the 2.
    const size_t pageLength = size_t(reply[at + 1]) + 2;
    if (at + pageLength > total)
        return Malformed("mode page " + std::to_string(askedPage) + " runs past the end of the mode data");
    if (pageLength < neededLength)
        return Malformed("mode page " + std::to_string(askedPage) + " holds " + Count(pageLength, "byte") +
                         ", the report reads " + std::to_string(neededLength));
    page.bytes.assign(reply.begin() + long(at), reply.begin() + long(at + pageLength));
    page.hasBlockDescriptor = descriptors >= kBlockDescriptorLength;
    // The block length is the last three bytes of the first descriptor.
    page.blockLength = page.hasBlockDescriptor ? BigEndian(reply.subspan(kModeHeaderLength + 5, 3)) : 0;
    return {};
}

size_t DefectDescriptorLength(TDefectFormat format) { return format == TDefectFormat::Physical ? 8 : 4; }

std::string ParseDefectList(Reply reply, TDefectFormat format, TDefectList& list) {
    if (reply.size() < kDefectHeaderLength)
        return Malformed("a defect list header needs 4 bytes, " + Count(reply.size(), "byte") + " came");
    const size_t length = BigEndian(reply.subspan(2, 2));
    const size_t size = DefectDescriptorLength(format);
    if (length % size != 0)
        return Malformed("a defect list of " + Count(length, "byte") + " ends inside a descriptor of " +
                         std::to_string(size));
    list = {};
    list.reportedCount = length / size;
    // A short reply is no error here: a stated length of 80 in the 8-byte format reports 10
    // descriptors, but a reply of 50 bytes holds 46 after the header, so 5 whole ones are read.
    list.truncated = kDefectHeaderLength + length > reply.size();
    const size_t whole = (list.truncated ? reply.size() - kDefectHeaderLength : length) / size;
    for (size_t i = 0; i < whole; ++i) {
        const Reply d = reply.subspan(kDefectHeaderLength + i * size, size);
        if (format == TDefectFormat::Block) {
            list.blocks.push_back(BigEndian(d));
            continue;
        }
        const TPhysicalDefect defect{BigEndian(d.subspan(0, 3)), d[3], BigEndian(d.subspan(4, 4))};
        // reportedCount stays as the header gave it, so it can exceed the number of entries
        // stored.
        if (defect.cylinder == 0 && defect.head == 0 && defect.sector == 0) break;
        list.physical.push_back(defect);
    }
    return {};
}

}  // namespace kv::reports::scsi
