/*
 * Checks a byte ring buffer from a single thread, at small sizes where each position can be
 * followed by hand. Write and Read work on one contiguous span: a piece that would cross the end
 * of the storage is refused with an exception, not split. ReadAvailable takes what is held across
 * the wrap and returns the count. The tests move the load and consume positions to a chosen place
 * first, then check the free span, the held bytes and the refusals there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tasks/TRingBuffer.h"

namespace kv {
namespace {

// Gives the text of the ERingBuffer that f throws, or "" when it throws nothing; any other
// exception passes through and fails the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ERingBuffer& e) {
        return e.what();
    }
    return "";
}

TEST(RingBuffer, RefusesFewerThanTwoItems) {
    for (uint32_t size : {0u, 1u})
        EXPECT_EQ(MessageOf([&] { TRingBuffer b(size); }), "Buffer must be at least 2 items");
    EXPECT_EQ(MessageOf([] { TRingBuffer b(2); }), "");
}

TEST(RingBuffer, TwoBytesFillAndDrainInOrder) {
    TRingBuffer b(2);
    EXPECT_EQ(b.Free_Space(), 2u);
    EXPECT_EQ(b.Buffered_Bytes(), 0u);
    const char x = 'x', y = 'y';
    b.Write(&x, 1);
    b.Write(&y, 1);
    // Both bytes of a buffer of 2 are usable, so it is the third write that is refused.
    EXPECT_EQ(MessageOf([&] { b.Write(&x, 1); }), "Over run");
    EXPECT_EQ(b.Buffered_Bytes(), 2u);
    char out[2] = {};
    b.Read(&out[0], 1);
    b.Read(&out[1], 1);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(out[1], 'y');
    EXPECT_EQ(MessageOf([&] { b.Read(out, 1); }), "Empty");
    // Counts the refused write; the read refused as "Empty" does not add to it.
    EXPECT_EQ(b.OverrunCount(), 1u);
}

TEST(RingBuffer, FreeSpaceAfterWrapIsTheGapToTheConsumer) {
    TRingBuffer b(10);
    std::vector<char> data(8, 'a'), out(8);
    b.Write(data.data(), 8);        // load at 8
    b.Read(out.data(), 5);          // consume at 5
    // Seven bytes are free in all, but only positions 8 and 9 lie before the end.
    EXPECT_EQ(b.Free_Space(), 2u);  // contiguous up to the end
    b.Write(data.data(), 2);        // load wraps to 0
    EXPECT_EQ(b.Free_Space(), 5u);  // up to the consume position
    EXPECT_EQ(b.Buffered_Bytes(), 5u);
    // A write longer than the span fails although it would fit nowhere else either.
    EXPECT_EQ(MessageOf([&] { b.Write(data.data(), 6); }), "Over run");
}

TEST(RingBuffer, SpansRefuseLongerPiecesThanTheWrapPoint) {
    TRingBuffer b(10);
    std::vector<char> data(10, 'a'), out(10);
    b.Write(data.data(), 8);
    b.Read(out.data(), 8);  // empty, positions at 8
    // Draining does not move the positions back to 0, so even an empty buffer offers just 10 - 8 =
    // 2 bytes here.
    EXPECT_EQ(b.Free_Space(), 2u);
    EXPECT_EQ(MessageOf([&] { b.Write(data.data(), 3); }), "Over run");
    b.Write(data.data(), 2);
    b.Write(data.data(), 3);                                        // wrapped
    // Five bytes are held, two at 8..9 and three at 0..2; the refused read takes none of them.
    EXPECT_EQ(MessageOf([&] { b.Read(out.data(), 4); }), "Empty");  // only 2 up to the end
    EXPECT_EQ(b.Buffered_Bytes(), 5u);
}

TEST(RingBuffer, ReadingAnEmptyBufferChangesNothing) {
    TRingBuffer b(131072);
    char c;
    EXPECT_EQ(MessageOf([&] { b.Read(&c, 1); }), "Empty");
    EXPECT_EQ(b.Free_Space(), 131072u);
    EXPECT_EQ(b.Buffered_Bytes(), 0u);
    // With nothing held, ReadAvailable returns 0 where Read throws.
    EXPECT_EQ(b.ReadAvailable(&c, 1), 0u);
}

TEST(RingBuffer, ReadAvailableTakesBothSpansInOrder) {
    TRingBuffer b(8);
    const char first[] = "abcdef";
    char out[8] = {};
    b.Write(first, 6);
    b.Read(out, 4);                                                  // "ef" held at 4..5
    for (char c : {'g', 'h', 'i', 'j'}) ASSERT_TRUE(b.TryWrite(c));  // wraps after 'h'
    // Six bytes are held, at 4..7 and 0..1; asking for 8 returns those 6 in one call.
    const uint32_t n = b.ReadAvailable(out, 8);
    EXPECT_EQ(std::string(out, n), "efghij");
    EXPECT_EQ(b.Buffered_Bytes(), 0u);
}

}  // namespace
}  // namespace kv
