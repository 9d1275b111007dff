// Sector I/O at byte offsets on a real block device: a loop device over a file
// this test writes.
#include "platform/linux/LinuxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <numeric>

#include "platform/AlignedBuffer.h"
#include "platform/linux/Sysfs.h"
#include "support/LoopDevice.h"
#include "support/TempDir.h"

namespace kv::platform {
namespace {

constexpr uint32_t kImageBytes = 4 * 1024 * 1024;

// Each sector is filled with the low byte of its number, so any misplaced read shows.
std::string MakeImage(const test::TempDir& dir) {
    std::string data(kImageBytes, '\0');
    for (uint32_t i = 0; i < kImageBytes; ++i) data[i] = static_cast<char>((i / 512) & 0xFF);
    return dir.Write("disk.img", data);
}

class LoopDeviceIo : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string image = MakeImage(dir);
    test::LoopDevice loop{image};
};

TEST_F(LoopDeviceIo, ReadsAtByteOffsetsWithAlignedAndUnalignedBuffers) {
    KV_REQUIRE_LOOP(loop);
    auto dev = OpenLinuxDevice(loop.path(), {});
    ASSERT_TRUE(dev->isOpen()) << ErrorText(dev->openError());
    uint64_t bytes = 0;
    ASSERT_EQ(dev->lengthBytes(bytes), 0u);
    EXPECT_EQ(bytes, kImageBytes);

    AlignedBuffer aligned(4096);
    int64_t pos = 512 * 77;
    uint32_t got = 0;
    ASSERT_EQ(dev->read(aligned.data(), pos, 4096, got), 0u);
    EXPECT_EQ(got, 4096u);
    EXPECT_EQ(pos, 512 * 77);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(aligned.data()[s * 512], 77 + s);

    // Unaligned memory and a position inside a sector go through a bounce buffer.
    std::vector<uint8_t> plain(1001);
    pos = 512 * 3 + 100;
    ASSERT_EQ(dev->read(plain.data() + 1, pos, 1000, got), 0u);
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(plain[1], 3);
    EXPECT_EQ(plain[1 + 411], 3);
    EXPECT_EQ(plain[1 + 412], 4);

    // A read running past the end of the device brings what there is and fails:
    // a block beyond the end is no good block.
    pos = kImageBytes - 512;
    EXPECT_EQ(dev->read(aligned.data(), pos, 4096, got), static_cast<uint32_t>(EIO));
    EXPECT_EQ(got, 512u);
    EXPECT_EQ(aligned.data()[0], ((kImageBytes - 512) / 512) & 0xFF);
    pos = kImageBytes - 300;
    EXPECT_EQ(dev->read(plain.data(), pos, 600, got), static_cast<uint32_t>(EIO));
    EXPECT_EQ(got, 300u);
    pos = -512;
    EXPECT_EQ(dev->read(aligned.data(), pos, 512, got), kErrorInvalid);
}

TEST_F(LoopDeviceIo, WritesLandExactlyAndNegativeOffsetWritesNothing) {
    KV_REQUIRE_LOOP(loop);
    auto dev = OpenLinuxDevice(loop.path(), {});
    ASSERT_TRUE(dev->isOpen());
    std::vector<uint8_t> pattern(1024, 0xA5);
    int64_t pos = 512 * 10;
    uint32_t done = 0;
    ASSERT_EQ(dev->write(pattern.data() + 0, pos, 1024, done), 0u);  // vector memory: unaligned path
    EXPECT_EQ(done, 1024u);

    pos = -512;
    EXPECT_NE(dev->write(pattern.data(), pos, 512, done), 0u);
    EXPECT_EQ(pos, -1);  // no valid position after a failed seek
    EXPECT_EQ(done, 0u);

    dev.reset();
    const std::string after = test::ReadFile(image);
    for (uint32_t i = 0; i < kImageBytes; i += 512) {
        const uint8_t expected = (i >= 5120 && i < 6144) ? 0xA5 : static_cast<uint8_t>((i / 512) & 0xFF);
        ASSERT_EQ(static_cast<uint8_t>(after[i]), expected) << "sector " << i / 512;
    }
}

TEST_F(LoopDeviceIo, VerifyFallsBackToReadingWhereThereIsNoScsiLayer) {
    KV_REQUIRE_LOOP(loop);
    auto dev = OpenLinuxDevice(loop.path(), {});
    ASSERT_TRUE(dev->isOpen());
    EXPECT_EQ(dev->verify(0, kImageBytes), 0u);
    EXPECT_EQ(dev->verify(512 * 100, 512 * 256), 0u);
    EXPECT_EQ(dev->verify(kImageBytes - 512, 1024), static_cast<uint32_t>(EIO));  // runs past the end
    EXPECT_EQ(dev->verify(-512, 512), kErrorInvalid);
    // A loop device carries no SCSI commands; the result is the platform's error, not a crash.
    uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36] = {};
    uint8_t sense[32] = {};
    const ScsiReply r = dev->scsi({cdb, 6, DataDirection::In, data, 36, sense, 32, 3});
    EXPECT_NE(r.error, 0u);
}

// Byte ranges that do not start or end on a logical block, on devices with 512-
// and 4096-byte logical blocks: writes change exactly their bytes (the rest of
// each logical block is read and written back), reads bring exactly them and
// verifies check the blocks that hold them.
class PartialBlocks : public ::testing::TestWithParam<unsigned> {};

TEST_P(PartialBlocks, WritesReadsAndVerifiesAgreeOnAnyByteRange) {
    const unsigned logical = GetParam();
    test::TempDir dir;
    std::string original(kImageBytes, '\0');
    for (uint32_t i = 0; i < kImageBytes; ++i) original[i] = static_cast<char>((i * 131 + i / 512) & 0xFF);
    const std::string image = dir.Write("disk.img", original);
    test::LoopDevice loop(image, logical);
    KV_REQUIRE_LOOP(loop);
    auto dev = OpenLinuxDevice(loop.path(), {});
    ASSERT_TRUE(dev->isOpen()) << ErrorText(dev->openError());

    struct Range {
        int64_t offset;
        uint32_t length;
    };
    const Range ranges[] = {
        {100, 512},                // inside the first block
        {512, 512},                // one 512-byte sector: part of a 4 KiB block
        {4096 + 512, 1024},        // the middle of a 4 KiB block
        {4096 * 3 - 512, 1024},    // across a 4 KiB boundary
        {8192 * 2, 4096},          // whole blocks
        {4096 * 5 + 7, 9000},      // partial head, whole middle, partial tail
        {kImageBytes - 700, 700},  // up to the end of the device
    };
    std::string expected = original;
    uint8_t fill = 0xC0;
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.offset) + " + " + std::to_string(r.length));
        const std::vector<uint8_t> data(r.length, ++fill);
        int64_t pos = r.offset;
        uint32_t done = 0;
        ASSERT_EQ(dev->write(data.data(), pos, r.length, done), 0u);
        EXPECT_EQ(done, r.length);
        std::fill_n(expected.begin() + r.offset, r.length, static_cast<char>(fill));

        std::vector<uint8_t> back(r.length + 1);
        pos = r.offset;
        ASSERT_EQ(dev->read(back.data() + 1, pos, r.length, done), 0u);
        EXPECT_EQ(std::vector<uint8_t>(back.begin() + 1, back.end()), data);
        EXPECT_EQ(dev->verify(r.offset, r.length), 0u);
    }
    EXPECT_EQ(dev->verify(kImageBytes - 100, 200), static_cast<uint32_t>(EIO));  // runs past the end
    dev.reset();
    const std::string after = test::ReadFile(image);
    ASSERT_EQ(after.size(), expected.size());
    for (uint32_t i = 0; i < kImageBytes; ++i) ASSERT_EQ(after[i], expected[i]) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(LogicalBlock, PartialBlocks, ::testing::Values(512u, 4096u));

TEST_F(LoopDeviceIo, ExclusiveOpenRefusesADeviceInUse) {
    KV_REQUIRE_LOOP(loop);
    auto first = OpenLinuxDevice(loop.path(), {.exclusive = true});
    ASSERT_TRUE(first->isOpen()) << ErrorText(first->openError());
    auto second = OpenLinuxDevice(loop.path(), {.exclusive = true});
    EXPECT_FALSE(second->isOpen());
    EXPECT_EQ(second->openError(), static_cast<uint32_t>(EBUSY));
    first.reset();
    auto again = OpenLinuxDevice(loop.path(), {.exclusive = true});
    EXPECT_TRUE(again->isOpen());
}

TEST_F(LoopDeviceIo, ListedOnlyWhenAskedForWithItsBackingFile) {
    KV_REQUIRE_LOOP(loop);
    const std::string name = loop.path().substr(5);
    auto has = [&](const std::vector<DiskDescriptor>& disks) {
        for (const auto& d : disks)
            if (d.path == loop.path()) return true;
        return false;
    };
    EXPECT_FALSE(has(linux_sysfs::ListDisks("/sys", "/dev", {})));
    const auto withLoop = linux_sysfs::ListDisks("/sys", "/dev", {.includeLoop = true});
    ASSERT_TRUE(has(withLoop));
    for (const auto& d : withLoop) {
        if (d.path != loop.path()) continue;
        EXPECT_NE(d.displayName.find("disk.img"), std::string::npos) << name;
    }
}

TEST(LinuxDevice, MissingDeviceFailsEveryCallWithTheOpenError) {
    auto dev = OpenLinuxDevice("/dev/kelvora-no-such-disk", {});
    EXPECT_FALSE(dev->isOpen());
    EXPECT_EQ(dev->openError(), static_cast<uint32_t>(ENOENT));
    uint64_t bytes = 0;
    EXPECT_EQ(dev->lengthBytes(bytes), static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(dev->verify(0, 512), static_cast<uint32_t>(ENOENT));
    AtaRequest req;
    EXPECT_EQ(dev->ata(AtaPath::AtaPassThrough, req).error, static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace kv::platform
