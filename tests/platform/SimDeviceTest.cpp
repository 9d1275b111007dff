/*
 * Writes small INI descriptions into temporary folders, builds simulated drives from them and
 * checks parsing, listing, opening and byte transfers. A description that cannot be used is
 * reported through the provider's error text, so the tests look at that text before they rely on a
 * drive. Opening hands back a device object even on failure, and its own state tells whether it
 * can be used. Transfers return 0 for success or an error code, with the position and the byte
 * count passed as variables. Tests on the shared fixture must call its Open before they touch the
 * provider.
 */
#include "platform/sim/SimProvider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace kv::platform::sim {
namespace {

// The second argument tells whether a range must carry a number after a colon: "300-310" is
// refused with true, and "300-310:20000" puts 20000 in micros. Words, reversed ranges and missing
// numbers are refused whole.
TEST(SimFile, RangesParseAndBadTextIsRefused) {
    auto r = ParseRanges(" 9, 100-102 ,5", false);
    ASSERT_TRUE(r);
    // Stops the test here on a wrong count, because the next lines index the list.
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].first, 5u);  // sorted
    EXPECT_EQ((*r)[2].last, 102u);
    auto slow = ParseRanges("300-310:20000", true);
    ASSERT_TRUE(slow);
    EXPECT_EQ((*slow)[0].micros, 20000u);
    for (const char* bad : {"x", "10-5", "1-", "7:"}) EXPECT_FALSE(ParseRanges(bad, false)) << bad;
    EXPECT_FALSE(ParseRanges("300-310", true));

    test::TempDir dir;
    // The constructor accepts a missing file and leaves the failure in error().
    SimProvider missing(dir / "absent.ini");
    EXPECT_NE(missing.error(), "");
    // The message must name the section, so that a reader of a long description can find the
    // faulty drive.
    SimProvider badList(dir.Write("a.ini", "[d]\nsectors=10\nbad=3-1\n"));
    EXPECT_NE(badList.error().find("[d]"), std::string::npos);
    SimProvider badKind(dir.Write("b.ini", "[d]\nsectors=10\nkind=teapot\n"));
    EXPECT_NE(badKind.error().find("teapot"), std::string::npos);
    // 4294967296 is 2 to the 32nd and would become 0 if it were cut to 32 bits. 131072 is a power
    // of two and a multiple of 512, so neither of those tests alone would refuse it.
    for (const char* size : {"0", "100", "4294967296", "131072"}) {
        SimProvider badSize(dir.Write("c.ini", std::string("[d]\nsectors=10\nsector_size=") + size + "\n"));
        EXPECT_NE(badSize.error().find("sector_size"), std::string::npos) << size;
    }
}

// Descriptions that cannot be used say what is wrong with them.
TEST(SimFile, UnusableDescriptionsSayWhy) {
    test::TempDir dir;
    // The literal is split because E is a hex digit and would join the \x7f escape. The length of
    // 16 is given because the text holds zero bytes, at which a plain C string would end.
    const std::string garbage = dir.Write("garbage.bin", std::string("\x7f"
                                                                     "ELF\x02\x01\x01\0\0\0binary",
                                                                     16));
    struct Case {
        const char* what;
        std::string text;  // the file, or empty for the binary one
        const char* reason;
    };
    // The reasons are fragments of the message, not the whole of it. The large size is 2 to the
    // 54th sectors of 512 bytes, which is 2 to the 63rd bytes, one more than a signed 64-bit
    // offset can hold. Section names are compared without regard to case, so [A] repeats [a].
    const Case cases[] = {
        {"unreadable ata_data", "[d]\nkind=ata\nsectors=8\nata_data=absent.bin\n", "cannot read drive data"},
        {"ata_data names a folder", "[d]\nkind=ata\nsectors=8\nata_data=.\n", "cannot read drive data"},
        {"bad identify_words", "[d]\nkind=ata\nsectors=8\nidentify_words=300:1\n", "bad identify_words item '300:1'"},
        {"bad ata_fail", "[d]\nkind=sat\nsectors=8\nata_fail=XYZ\n", "bad ata_fail item 'XYZ'"},
        {"unknown kind", "[d]\nsectors=8\nkind=teapot\n", "unknown kind 'teapot'"},
        {"flag neither yes nor no", "[d]\nsectors=8\nno_length=maybe\n", "bad 'no_length' value"},
        {"removable neither yes nor no", "[d]\nkind=card-reader\nremovable=sure\n", "bad 'removable' value"},
        {"size past 64-bit offsets", "[d]\nsectors=18014398509481984\nsector_size=512\n", "64-bit"},
        {"two sections, one path", "[a]\npath=/dev/x\nsectors=8\n[b]\npath=/dev/x\nsectors=8\n",
         "path /dev/x is also the path of [a]"},
        {"one section twice", "[a]\nsectors=8\n[b]\nsectors=8\n[A]\nsectors=9\n", "section [A] appears twice"},
        {"not key = value", "[a]\nsectors=8\nthis is no setting\n", "line 3 is neither"},
        {"not an INI file", "", "is not a simulated drives file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.text.empty() ? garbage : dir.Write("d.ini", c.text);
        SimProvider p(file);
        EXPECT_NE(p.error().find(c.reason), std::string::npos) << p.error();
        // One fault empties the whole list, even where another section, such as the first [a], is
        // fine by itself.
        EXPECT_EQ(p.diskCount(), 0u);
    }
    // A folder given as the description file.
    const std::string folder = dir / "folder.ini";
    // The path exists, so a check for existence alone would let it through; the failure has to
    // come from reading.
    std::filesystem::create_directory(folder);
    SimProvider p(folder);
    EXPECT_NE(p.error().find("cannot read the simulated drives file"), std::string::npos) << p.error();
}

// A flag says no as clearly as yes.
TEST(SimFile, FlagsMeanWhatTheySay) {
    test::TempDir dir;
    for (const auto& [value, on] : std::vector<std::pair<std::string, bool>>{{"yes", true},
                                                                             {"YES", true},
                                                                             {"1", true},
                                                                             {"true", true},
                                                                             {"no", false},
                                                                             {"No", false},
                                                                             {"0", false},
                                                                             {"off", false}}) {
        SCOPED_TRACE(value);
        // Both flags get the same value. With a "no" the drive must open, which shows that the
        // word itself is read and not just the presence of the key.
        SimProvider p(dir.Write("d.ini", "[d]\nsectors=8\nno_length=" + value + "\nunopenable=" + value + "\n"));
        ASSERT_EQ(p.error(), "");
        auto dev = p.open("sim:d", {});
        EXPECT_EQ(dev->isOpen(), !on);
    }
    SimProvider p(dir.Write("e.ini", "[d]\nsectors=8\nno_length=no\n"));
    uint64_t bytes = 0;
    ASSERT_EQ(p.open("sim:d", {})->lengthBytes(bytes), 0u);
    // No sector_size is given, so 8 sectors count 512 bytes each.
    EXPECT_EQ(bytes, 8u * 512);
    SimProvider q(dir.Write("f.ini", "[d]\nsectors=8\nno_length=yes\n"));
    // The call succeeds and overwrites the 4096 left in bytes by the drive before it.
    ASSERT_EQ(q.open("sim:d", {})->lengthBytes(bytes), 0u);
    EXPECT_EQ(bytes, 0u);  // no medium: the kernel's answer
}

// Keeps the folder and the provider alive for the whole test, so a device from Open can be used
// until the test body ends.
class SimDrive : public ::testing::Test {
protected:
    // Declared before the provider and so destroyed after it.
    test::TempDir dir;
    std::unique_ptr<SimProvider> provider;
    // A second call rewrites drives.ini and replaces the provider, while image files in the folder
    // stay. The error check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    std::unique_ptr<IDevice> Open(const std::string& text, const std::string& path = "sim:d") {
        provider = std::make_unique<SimProvider>(dir.Write("drives.ini", text));
        EXPECT_EQ(provider->error(), "");
        return provider->open(path, {});
    }
};

TEST_F(SimDrive, ListsDescriptorsAsWritten) {
    // The returned device is dropped; this test needs just the provider that Open leaves behind.
    Open(
        "[d]\nname=SIM ONE\nbus=SCS\nsectors=8\nhardware_ids=SCSI\\DiskATA_____X;GenDisk\n"
        "controller=USB\\ROOT_HUB30\ncontroller2=unreadable\n[e]\npath=/dev/simx\nbus=USB\n");
    const auto disks = provider->listDisks({});
    ASSERT_EQ(disks.size(), 2u);
    // Without a path key the path is "sim:" and the section name.
    EXPECT_EQ(disks[0].path, "sim:d");
    EXPECT_EQ(disks[0].displayName, "SIM ONE");
    EXPECT_EQ(disks[0].hardwareIds, (std::vector<std::string>{"SCSI\\DiskATA_____X", "GenDisk"}));
    ASSERT_EQ(disks[0].ancestorCompatibleIds.size(), 2u);
    // An unreadable ancestor keeps its place in the chain as an empty entry, so the count stays 2.
    EXPECT_FALSE(disks[0].ancestorCompatibleIds[1].has_value());
    EXPECT_EQ(disks[1].path, "/dev/simx");
    EXPECT_EQ(disks[1].displayName, "");
}

TEST_F(SimDrive, ImageIsCreatedSparseAndHoldsWhatIsWritten) {
    auto dev = Open("[d]\nimage=d.img\nsectors=2048\nbad=1000-1001\n");
    ASSERT_TRUE(dev->isOpen());
    // The relative image name is resolved against the folder of the description, and opening gives
    // the file its full length before anything is written.
    EXPECT_EQ(std::filesystem::file_size(dir / "d.img"), 2048u * 512);
    uint64_t bytes = 0;
    ASSERT_EQ(dev->lengthBytes(bytes), 0u);
    EXPECT_EQ(bytes, 2048u * 512);

    std::vector<uint8_t> out(1024, 0x5A), in(1024, 0);
    int64_t pos = 512 * 7;
    uint32_t n = 0;
    ASSERT_EQ(dev->write(out.data(), pos, 1024, n), 0u);
    // The same pos serves both calls: a successful write leaves it where it was, otherwise this
    // read would miss the data.
    ASSERT_EQ(dev->read(in.data(), pos, 1024, n), 0u);
    EXPECT_EQ(in, out);
    EXPECT_EQ(n, 1024u);

    // A bad sector fails reads, verifies and writes that touch it, and nothing else.
    pos = 512 * 999;
    // The 1024 bytes cover sectors 999 and 1000. The second is bad, so the whole request fails and
    // n is 0, with no credit for the good first half.
    EXPECT_EQ(dev->read(in.data(), pos, 1024, n), kErrorIo);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(dev->verify(512 * 1001, 512), kErrorIo);
    // Starts right after the bad range, which includes its last sector, 1001.
    EXPECT_EQ(dev->verify(512 * 1002, 512 * 100), 0u);
    EXPECT_EQ(dev->verify(512 * 998, 512), 0u);
    pos = 512 * 1000;
    EXPECT_EQ(dev->write(out.data(), pos, 512, n), kErrorIo);
    // Past the end and negative requests fail.
    EXPECT_EQ(dev->verify(512 * 2047, 1024), kErrorIo);
    pos = -512;
    EXPECT_EQ(dev->write(out.data(), pos, 512, n), kErrorInvalid);
    // A negative start has its own error code and also sets pos to -1.
    EXPECT_EQ(pos, -1);
}

// As the kernel's block layer does, any byte range is taken: the sectors that
// hold it are the ones read, checked and written.
TEST_F(SimDrive, FourKSectorsTakeAnyByteRangeAsTheKernelDoes) {
    // A drive without an image has no stored data and reads as zeros.
    auto null = Open("[d]\nsectors=100\nsector_size=4096\n");
    ASSERT_TRUE(null->isOpen());
    std::vector<uint8_t> buf(4096, 0xFF);
    // Starts 512 bytes into sector 3 and ends 512 bytes into sector 4, so neither end falls on a
    // sector boundary.
    int64_t pos = 4096 * 3 + 512;
    uint32_t n = 0;
    ASSERT_EQ(null->read(buf.data(), pos, 4096, n), 0u);
    EXPECT_EQ(buf, std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(null->verify(512, 4096), 0u);

    auto dev = Open("[d]\nimage=d.img\nsectors=16\nsector_size=4096\nbad=5\n");
    ASSERT_TRUE(dev->isOpen());
    const std::vector<uint8_t> out(1000, 0x6B);
    // The write covers bytes 100 to 1099 of sector 2. Reading from the sector's start shows both
    // edges: bytes 99 and 1100 must keep their zeros although they share the sector with the new
    // data.
    pos = 4096 * 2 + 100;
    ASSERT_EQ(dev->write(out.data(), pos, 1000, n), 0u);
    EXPECT_EQ(n, 1000u);
    std::vector<uint8_t> in(1200, 0);
    pos = 4096 * 2;
    ASSERT_EQ(dev->read(in.data(), pos, 1200, n), 0u);
    EXPECT_EQ(in[99], 0);
    EXPECT_EQ(in[100], 0x6B);
    EXPECT_EQ(in[1099], 0x6B);
    EXPECT_EQ(in[1100], 0);
    // One 512-byte piece of bad sector 5 fails; the piece just before it does not.
    EXPECT_EQ(dev->verify(4096 * 5 + 512, 512), kErrorIo);
    // 3584 is 4096 less 512, so this is the last piece of the bad sector.
    pos = 4096 * 5 + 3584;
    EXPECT_EQ(dev->read(in.data(), pos, 512, n), kErrorIo);
    EXPECT_EQ(dev->verify(4096 * 5 - 512, 512), 0u);
    EXPECT_EQ(dev->verify(4096 * 16 - 512, 1024), kErrorIo);  // past the end
}

TEST_F(SimDrive, UnknownPathAndUnopenableDriveFailWithTheOpenError) {
    auto dev = Open("[d]\nsectors=8\nunopenable=yes\n");
    EXPECT_FALSE(dev->isOpen());
    EXPECT_EQ(dev->openError(), kErrorNotFound);
    // An unknown path also gives a device object, never a null pointer, so isOpen can be called at
    // once.
    EXPECT_FALSE(provider->open("sim:nothing", {})->isOpen());
}

}  // namespace
}  // namespace kv::platform::sim
