// The Windows storage query that reads NVMe identify data and log pages,
// checked byte for byte on every platform, and the reply it is read back from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/layout/NvmeQueryLayout.h"

namespace wl = kv::platform::winlayout;

namespace {

uint32_t Dword(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
}

struct QueryCase {
    std::string name;
    wl::NvmeQuery query;
    // Dwords of the 48-byte head, in order: property id, query type, then the
    // ten fields of the protocol data.
    std::vector<uint32_t> head;
};

TEST(NvmeQueryLayout, RequestHeadsByteForByte) {
    const QueryCase cases[] = {
        {"identify controller", {wl::kNvmeDataTypeIdentify, 1, 0, 0, 4096}, {50, 0, 3, 1, 1, 0, 40, 4096, 0, 0, 0, 0}},
        {"identify namespace 1", {wl::kNvmeDataTypeIdentify, 0, 1, 0, 4096}, {50, 0, 3, 1, 0, 1, 40, 4096, 0, 0, 0, 0}},
        {"health log", {wl::kNvmeDataTypeLogPage, 2, 0, 0, 512}, {50, 0, 3, 2, 2, 0, 40, 512, 0, 0, 0, 0}},
        {"self-test log at offset 2^32+8",
         {wl::kNvmeDataTypeLogPage, 6, 8, 1, 564},
         {50, 0, 3, 2, 6, 8, 40, 564, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wl::Request r = wl::BuildNvmeQuery(c.query);
        ASSERT_EQ(r.buffer.size(), 48u + c.query.dataLength);
        EXPECT_EQ(r.inputSize, r.buffer.size());
        EXPECT_EQ(r.outputSize, r.buffer.size());
        EXPECT_EQ(r.dataOffset, 48u);
        for (size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(Dword(r.buffer, 4 * i), c.head[i]) << "dword " << i;
        for (size_t i = 48; i < r.buffer.size(); ++i) ASSERT_EQ(r.buffer[i], 0) << "byte " << i;
    }
}

// The driver's answer: the descriptor (version and size 48), the protocol data
// with the data's offset and length, the data behind it.
wl::Request Answer(uint32_t version, uint32_t offset, uint32_t length, uint32_t dataBytes) {
    wl::Request r = wl::BuildNvmeQuery({wl::kNvmeDataTypeLogPage, 2, 0, 0, dataBytes});
    for (int i = 0; i < 4; ++i) {
        r.buffer[i] = static_cast<uint8_t>(version >> (8 * i));
        r.buffer[4 + i] = static_cast<uint8_t>(version >> (8 * i));
        r.buffer[8 + 16 + i] = static_cast<uint8_t>(offset >> (8 * i));
        r.buffer[8 + 20 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    return r;
}

TEST(NvmeQueryLayout, ReplyGivesWhereTheDataIsOrNothing) {
    const struct {
        const char* name;
        wl::Request reply;
        uint32_t returned;
        bool usable;
        uint32_t offset, length;
    } cases[] = {
        {"whole page", Answer(48, 40, 512, 512), 48 + 512, true, 48, 512},
        {"driver returned less than it says", Answer(48, 40, 512, 512), 48 + 100, true, 48, 100},
        {"length beyond the buffer is cut", Answer(48, 40, 4096, 512), 48 + 512, true, 48, 512},
        {"not the descriptor", Answer(40, 40, 512, 512), 48 + 512, false, 0, 0},
        {"offset beyond the buffer", Answer(48, 4000, 512, 512), 48 + 512, false, 0, 0},
        {"nothing returned", Answer(48, 40, 512, 512), 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = wl::NvmeQueryReply(c.reply, c.returned);
        ASSERT_EQ(data.has_value(), c.usable);
        if (!data) continue;
        EXPECT_EQ(data->offset, c.offset);
        EXPECT_EQ(data->length, c.length);
    }
}

}  // namespace
