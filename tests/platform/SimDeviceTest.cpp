#include "platform/sim/SimProvider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace kv::platform::sim {
namespace {

TEST(SimFile, RangesParseAndBadTextIsRefused) {
    auto r = ParseRanges(" 9, 100-102 ,5", false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].first, 5u);  // sorted
    EXPECT_EQ((*r)[2].last, 102u);
    auto slow = ParseRanges("300-310:20000", true);
    ASSERT_TRUE(slow);
    EXPECT_EQ((*slow)[0].micros, 20000u);
    for (const char* bad : {"x", "10-5", "1-", "7:"}) EXPECT_FALSE(ParseRanges(bad, false)) << bad;
    EXPECT_FALSE(ParseRanges("300-310", true));

    test::TempDir dir;
    SimProvider missing(dir / "absent.ini");
    EXPECT_NE(missing.error(), "");
    SimProvider badList(dir.Write("a.ini", "[d]\nsectors=10\nbad=3-1\n"));
    EXPECT_NE(badList.error().find("[d]"), std::string::npos);
    SimProvider badKind(dir.Write("b.ini", "[d]\nsectors=10\nkind=teapot\n"));
    EXPECT_NE(badKind.error().find("teapot"), std::string::npos);
    for (const char* size : {"0", "100", "4294967296", "131072"}) {
        SimProvider badSize(dir.Write("c.ini", std::string("[d]\nsectors=10\nsector_size=") + size + "\n"));
        EXPECT_NE(badSize.error().find("sector_size"), std::string::npos) << size;
    }
}

class SimDrive : public ::testing::Test {
protected:
    test::TempDir dir;
    std::unique_ptr<SimProvider> provider;
    std::unique_ptr<IDevice> Open(const std::string& text, const std::string& path = "sim:d") {
        provider = std::make_unique<SimProvider>(dir.Write("drives.ini", text));
        EXPECT_EQ(provider->error(), "");
        return provider->open(path, {});
    }
};

TEST_F(SimDrive, ListsDescriptorsAsWritten) {
    Open("[d]\nname=SIM ONE\nbus=SCS\nsectors=8\nhardware_ids=SCSI\\DiskATA_____X;GenDisk\n"
         "controller=USB\\ROOT_HUB30\ncontroller2=unreadable\n[e]\npath=/dev/simx\nbus=USB\n");
    const auto disks = provider->listDisks({});
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[0].path, "sim:d");
    EXPECT_EQ(disks[0].displayName, "SIM ONE");
    EXPECT_EQ(disks[0].hardwareIds, (std::vector<std::string>{"SCSI\\DiskATA_____X", "GenDisk"}));
    ASSERT_EQ(disks[0].ancestorCompatibleIds.size(), 2u);
    EXPECT_FALSE(disks[0].ancestorCompatibleIds[1].has_value());
    EXPECT_EQ(disks[1].path, "/dev/simx");
    EXPECT_EQ(disks[1].displayName, "");
}

TEST_F(SimDrive, ImageIsCreatedSparseAndHoldsWhatIsWritten) {
    auto dev = Open("[d]\nimage=d.img\nsectors=2048\nbad=1000-1001\n");
    ASSERT_TRUE(dev->isOpen());
    EXPECT_EQ(std::filesystem::file_size(dir / "d.img"), 2048u * 512);
    uint64_t bytes = 0;
    ASSERT_EQ(dev->lengthBytes(bytes), 0u);
    EXPECT_EQ(bytes, 2048u * 512);

    std::vector<uint8_t> out(1024, 0x5A), in(1024, 0);
    int64_t pos = 512 * 7;
    uint32_t n = 0;
    ASSERT_EQ(dev->write(out.data(), pos, 1024, n), 0u);
    ASSERT_EQ(dev->read(in.data(), pos, 1024, n), 0u);
    EXPECT_EQ(in, out);
    EXPECT_EQ(n, 1024u);

    // A bad sector fails reads, verifies and writes that touch it, and nothing else.
    pos = 512 * 999;
    EXPECT_EQ(dev->read(in.data(), pos, 1024, n), kErrorIo);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(dev->verify(512 * 1001, 512), kErrorIo);
    EXPECT_EQ(dev->verify(512 * 1002, 512 * 100), 0u);
    EXPECT_EQ(dev->verify(512 * 998, 512), 0u);
    pos = 512 * 1000;
    EXPECT_EQ(dev->write(out.data(), pos, 512, n), kErrorIo);
    // Past the end, unaligned and negative requests fail.
    EXPECT_EQ(dev->verify(512 * 2047, 1024), kErrorIo);
    EXPECT_EQ(dev->verify(100, 512), kErrorInvalid);
    pos = -512;
    EXPECT_EQ(dev->write(out.data(), pos, 512, n), kErrorInvalid);
    EXPECT_EQ(pos, -1);
}

TEST_F(SimDrive, NullDriveReadsZerosAndFourKSectorsAlignToTheirSize) {
    auto dev = Open("[d]\nsectors=100\nsector_size=4096\n");
    ASSERT_TRUE(dev->isOpen());
    std::vector<uint8_t> buf(4096, 0xFF);
    int64_t pos = 4096 * 3;
    uint32_t n = 0;
    ASSERT_EQ(dev->read(buf.data(), pos, 4096, n), 0u);
    EXPECT_EQ(buf, std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(dev->verify(512, 4096), kErrorInvalid);
}

TEST_F(SimDrive, UnknownPathAndUnopenableDriveFailWithTheOpenError) {
    auto dev = Open("[d]\nsectors=8\nunopenable=yes\n");
    EXPECT_FALSE(dev->isOpen());
    EXPECT_EQ(dev->openError(), kErrorNotFound);
    EXPECT_FALSE(provider->open("sim:nothing", {})->isOpen());
}

}  // namespace
}  // namespace kv::platform::sim
