// Decoding of the NVMe identify data and log pages, field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/NvmeData.h"

namespace kv::nvme {
namespace {

using Bytes = std::vector<uint8_t>;

// Stores a number low byte first, as NVMe data does. The width may be at most 8, since a larger
// one would shift a 64-bit value by 64 or more; 16-byte counters take two calls. An offset past
// the buffer throws through at().
void Put(Bytes& b, size_t at, uint64_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Writes no terminator and no padding, so the rest of the field keeps what the buffer held before.
void PutText(Bytes& b, size_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) b.at(at + i) = static_cast<uint8_t>(s[i]);
}

TEST(NvmeData, ControllerIdentityFields) {
    // The text fields end at byte 72 and are padded with spaces, so that part starts as spaces.
    // The numeric fields behind it must start at zero, or each 0x20 would set bits in them.
    Bytes b(kIdentifyBytes, ' ');
    std::fill(b.begin() + 72, b.end(), 0);
    PutText(b, 4, "S4EWNX0R123456");
    PutText(b, 24, "Samsung SSD 980 1TB");
    PutText(b, 64, "3B4QFXO7");
    Put(b, 256, 0x0017, 2);  // OACS: self-test among others
    Put(b, 266, 358, 2);
    Put(b, 268, 361, 2);
    Put(b, 316, 85, 2);
    Put(b, 328, 0x2, 4);  // block erase
    Put(b, 516, 1, 4);
    b[525] = 0x07;
    const auto c = ParseControllerIdentity(b.data());
    EXPECT_EQ(c.serial, "S4EWNX0R123456");
    EXPECT_EQ(c.model, "Samsung SSD 980 1TB");
    EXPECT_EQ(c.firmware, "3B4QFXO7");
    EXPECT_TRUE(c.selfTest);
    EXPECT_TRUE(c.sanitize);
    EXPECT_TRUE(c.volatileWriteCache);
    EXPECT_EQ(c.warningTemperatureK, 358);
    EXPECT_EQ(c.criticalTemperatureK, 361);
    EXPECT_EQ(c.extendedTestMinutes, 85);
    EXPECT_EQ(c.namespaces, 1u);

    // The same buffer is used again with one bit taken out of each field: 0x17 becomes 0x07, which
    // drops bit 4, and byte 525 goes from 0x07 to 0x06. The other bits stay set, so a parser that
    // tested for a non-zero field would fail.
    Put(b, 256, 0x0007, 2);
    Put(b, 328, 0, 4);
    b[525] = 0x06;
    const auto bare = ParseControllerIdentity(b.data());
    EXPECT_FALSE(bare.selfTest);
    EXPECT_FALSE(bare.sanitize);
    EXPECT_FALSE(bare.volatileWriteCache);
}

TEST(NvmeData, NamespaceLbaFormatInUse) {
    const struct {
        const char* name;
        // nlbaf is the highest format index, not a count, so 0 means one format. The low four bits
        // of flbas pick the format: 0x11 gives index 1, and its bit 4 concerns metadata.
        uint8_t nlbaf, flbas;
        std::vector<uint8_t> lbads;  // of formats 0, 1, ...
        bool usable;
        uint32_t bytes;
        // Used by the rows that give no size of their own.
        uint64_t sectors = 0x7470C058;
    } cases[] = {
        {"512-byte format 0", 1, 0x00, {9, 12}, true, 512},
        {"4096-byte format 1", 1, 0x01, {9, 12}, true, 4096},
        {"metadata flag beside the index", 1, 0x11, {9, 12}, true, 4096},
        {"index beyond the formats", 0, 0x01, {9, 12}, false, 0},
        {"block size 0 (format not in use)", 1, 0x01, {9, 0}, false, 0},
        {"empty namespace", 1, 0x00, {9, 12}, false, 0, 0},
        // Byte offsets are signed 64-bit numbers: a larger namespace is no size at all.
        {"largest size a byte offset reaches", 1, 0x01, {9, 12}, true, 4096, uint64_t(INT64_MAX) / 4096},
        {"one block more than a byte offset reaches", 1, 0x01, {9, 12}, false, 0, uint64_t(INT64_MAX) / 4096 + 1},
        {"size with the top bit set", 1, 0x00, {9, 12}, false, 0, uint64_t(1) << 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(kIdentifyBytes);
        Put(b, 0, c.sectors, 8);
        b[25] = c.nlbaf;
        b[26] = c.flbas;
        // Format descriptors start at byte 128 and take 4 bytes each, with the block size in byte
        // 2 as a power of two: 9 means 512 and 12 means 4096.
        for (size_t i = 0; i < c.lbads.size(); ++i) b[128 + 4 * i + 2] = c.lbads[i];
        const auto n = ParseNamespaceIdentity(b.data());
        // The limit is on bytes, not blocks. INT64_MAX / 4096 is 2^51 - 1 blocks, which still
        // fits; one more makes 2^63 bytes and yields nothing. 2^63 blocks of 512 would wrap to 0
        // in 64-bit arithmetic, so the product cannot be checked after multiplying.
        ASSERT_EQ(n.has_value(), c.usable);
        if (!n) continue;
        EXPECT_EQ(n->sectors, c.sectors);
        EXPECT_EQ(n->sectorBytes, c.bytes);
    }
}

TEST(NvmeData, HealthLogFields) {
    Bytes b(kHealthLogBytes);
    b[0] = 0x05;
    Put(b, 1, 323, 2);
    b[3] = 7;
    b[4] = 10;
    // Wear may go above 100 percent and is passed on without being capped.
    b[5] = 104;
    // Counters are 16 bytes wide with the low half first. Writing 8 bytes leaves the high half
    // zero.
    Put(b, 32, 0x12345678, 8);
    Put(b, 48, 1, 8);
    Put(b, 56, 1, 8);  // 2^64 + 1 data units written
    Put(b, 128, 8760, 8);
    Put(b, 144, 12, 8);
    Put(b, 160, 3, 8);
    Put(b, 176, 44, 8);
    Put(b, 192, 60, 4);
    Put(b, 196, 2, 4);
    Put(b, 200, 318, 2);
    Put(b, 202, 333, 2);
    const auto h = ParseHealthLog(b.data());
    EXPECT_EQ(h.criticalWarning, 0x05);
    // The log holds kelvins: 323 - 273 gives 50.
    EXPECT_EQ(KelvinToCelsius(h.compositeKelvin), 50);
    EXPECT_EQ(h.availableSpare, 7);
    EXPECT_EQ(h.availableSpareThreshold, 10);
    EXPECT_EQ(h.percentageUsed, 104);
    EXPECT_EQ(h.dataUnitsRead.Decimal(), "305419896");
    EXPECT_EQ(h.dataUnitsWritten.Decimal(), "18446744073709551617");
    EXPECT_EQ(h.powerOnHours.Decimal(), "8760");
    EXPECT_EQ(h.unsafeShutdowns.Decimal(), "12");
    EXPECT_EQ(h.mediaErrors.Decimal(), "3");
    EXPECT_EQ(h.errorLogEntries.Decimal(), "44");
    EXPECT_EQ(h.hostReadCommands.Decimal(), "0");
    EXPECT_EQ(h.warningTemperatureMinutes, 60u);
    EXPECT_EQ(h.criticalTemperatureMinutes, 2u);
    EXPECT_EQ(h.sensorKelvin[0], 318);
    EXPECT_EQ(h.sensorKelvin[1], 333);
    // Sensors take 2 bytes each from byte 200. The third was not written and reads as 0.
    EXPECT_EQ(h.sensorKelvin[2], 0);
}

TEST(NvmeData, CounterDecimalAcrossWidths) {
    const struct {
        // The low half comes first, so {0, 1} is 2^64. The decimal text has to carry between the
        // halves, up to 2^128 - 1 in the last row.
        TCounter c;
        const char* text;
    } cases[] = {
        {{0, 0}, "0"},
        {{9, 0}, "9"},
        {{UINT64_MAX, 0}, "18446744073709551615"},
        {{0, 1}, "18446744073709551616"},
        {{UINT64_MAX, UINT64_MAX}, "340282366920938463463374607431768211455"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.c.Decimal(), c.text);
}

TEST(NvmeData, CriticalWarningNamesInBitOrder) {
    EXPECT_TRUE(CriticalWarningNames(0).empty());
    EXPECT_EQ(CriticalWarningNames(cwSpareBelowThreshold | cwReadOnly),
              (std::vector<std::string>{"available spare below threshold", "media in read-only mode"}));
    EXPECT_EQ(CriticalWarningNames(0xFF).size(), 6u);  // the two reserved bits name nothing
}

TEST(NvmeData, SelfTestLogProgressAndNewestResult) {
    const struct {
        const char* name;
        uint8_t op, done, status;
        // The low four bits are the result and the high four the kind of test: 0x17 is result 7 of
        // test 1. A low half of 0xF marks an entry without a result.
        TSelfTestLog expected;
    } cases[] = {
        {"nothing ever ran", 0, 0, 0xFF, {0, 0, false, 0xF, 0xF}},
        {"short test at 40 %", 1, 40, 0xFF, {1, 40, false, 0xF, 0xF}},
        {"extended passed", 0, 0, 0x20, {0, 0, true, 0x0, 2}},
        {"short aborted", 0, 0, 0x11, {0, 0, true, 0x1, 1}},
        {"segment failed while the next runs", 2, 10, 0x17, {2, 10, true, 0x7, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(kSelfTestLogBytes);
        b[0] = c.op;
        b[1] = c.done;
        // The results follow a 4-byte header, newest first, so byte 4 is the status of the latest
        // one.
        b[4] = c.status;
        const auto l = ParseSelfTestLog(b.data());
        EXPECT_EQ(l.currentOperation, c.expected.currentOperation);
        EXPECT_EQ(l.percentDone, c.expected.percentDone);
        EXPECT_EQ(l.hasResult, c.expected.hasResult);
        // Without a result the two fields carry no meaning, so they are not compared.
        if (l.hasResult) {
            EXPECT_EQ(l.resultCode, c.expected.resultCode);
            EXPECT_EQ(l.resultTest, c.expected.resultTest);
        }
    }
    EXPECT_EQ(SelfTestResultText(0), "Completed without error");
    EXPECT_EQ(SelfTestResultText(7), "Completed with one or more failed segments");
}

}  // namespace
}  // namespace kv::nvme
