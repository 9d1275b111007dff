// The replies of the SCSI commands behind the SCSI reports: log pages, mode
// pages and defect lists. Their length fields come from the drive and are
// checked against the bytes received before anything is read: a reply that
// does not hold together is reported as malformed, never read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::reports::scsi {

using Reply = std::span<const uint8_t>;

// The text a malformed reply is reported with, followed by what is wrong.
inline constexpr const char* kMalformed = "the drive's reply is malformed";

// Every parser returns an empty string when the reply is sound, else what is
// wrong with it.

struct TLogParameter {
    uint16_t code = 0;
    uint8_t control = 0;
    std::vector<uint8_t> value;  // big-endian
};

struct TLogPage {
    uint8_t pageByte = 0;  // byte 0 as received, with its DS and SPF bits
    std::vector<TLogParameter> parameters;
};

inline constexpr size_t kLogHeaderLength = 4;

// The header of a log page read for its length alone: the page code must be
// the one asked for; length is the page length (bytes 2-3), the bytes after the header.
std::string ParseLogHeader(Reply reply, uint8_t askedPage, uint16_t& length);

// A log page: its page code (the low six bits of byte 0) must be the one asked
// for, its length must lie within the reply and every parameter within the page.
std::string ParseLogPage(Reply reply, uint8_t askedPage, TLogPage& page);

// The supported log pages list (page 0): one page code per byte.
std::string ParseSupportedPages(Reply reply, std::vector<uint8_t>& pages);

// One mode page of a MODE SENSE (6) reply, found after the block descriptors
// the header announces.
struct TModePage {
    std::vector<uint8_t> bytes;  // from the page code byte, as long as the page says
    bool hasBlockDescriptor = false;
    uint32_t blockLength = 0;  // of the first block descriptor

    // Byte i of the page (0 the page code byte); big-endian fields.
    uint8_t At(size_t i) const { return bytes.at(i); }
    uint32_t Field(size_t first, size_t length) const;
};

inline constexpr size_t kModeHeaderLength = 4;
inline constexpr size_t kBlockDescriptorLength = 8;

// neededLength: the page bytes the caller reads (page code byte included); a
// shorter page is malformed.
std::string ParseModePage(Reply reply, uint8_t askedPage, size_t neededLength, TModePage& page);

// Defect lists of READ DEFECT DATA (10).
enum class TDefectFormat : uint8_t { Physical, Block };

struct TPhysicalDefect {
    uint32_t cylinder = 0;
    uint8_t head = 0;
    uint32_t sector = 0;
};

struct TDefectList {
    std::vector<TPhysicalDefect> physical;  // physical sector format
    std::vector<uint32_t> blocks;           // short block format
    // Descriptors the length field names, and whether the list is longer than the reply holds.
    size_t reportedCount = 0;
    bool truncated = false;
};

inline constexpr size_t kDefectHeaderLength = 4;
size_t DefectDescriptorLength(TDefectFormat format);

// Descriptors in the requested format; the format bits of the header are not
// examined. A list longer than the reply gives the descriptors the reply
// holds whole; a length that is not a whole number of descriptors is malformed.
// In the physical format an all-zero descriptor ends the list.
std::string ParseDefectList(Reply reply, TDefectFormat format, TDefectList& list);

}  // namespace kv::reports::scsi
