/*
 * Builds a miniature sysfs tree in a temporary folder, lists its disks and checks which ones come
 * back and how they are described. The descriptors are then passed on to the controller detection
 * and the engine choice, so the strings formed from sysfs are tested together with the code that
 * interprets them. A tree grows from folders with attribute files, then block devices linked to
 * them, and has to be complete before it is listed. The last test reads the machine's own /sys and
 * so checks just rules that hold whatever disks are present.
 */
#include "platform/linux/Sysfs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "disk/Enumeration.h"
#include "support/TempDir.h"

namespace kv::platform {
namespace {

namespace fs = std::filesystem;

// A small sysfs tree with the shapes the kernel gives: libata, USB, RAID, NVMe,
// virtio, loop, RAM disk and an optical drive.
class FakeSysfs {
public:
    // Stores the path and creates nothing; the folders appear with the first Dir or Block.
    explicit FakeSysfs(const test::TempDir& dir) : root_(dir.path() / "sys") {}

    // Creates missing parents too, so a controller and the devices below it can be added in
    // separate calls that share a path prefix. The returned folder is what Block expects.
    fs::path Dir(const std::string& rel, std::initializer_list<std::pair<const char*, const char*>> attrs = {}) {
        const fs::path p = root_ / "devices" / rel;
        fs::create_directories(p);
        // The stream is a temporary and closes at the end of the statement, so the attribute is on
        // disk before anything reads it. The line end is there because sysfs attributes end with
        // one.
        for (const auto& [k, v] : attrs) std::ofstream(p / k) << v << "\n";
        return p;
    }
    // A block device under a device folder, linked from /sys/block.
    void Block(const fs::path& deviceDir, const std::string& name, bool virtualDevice = false) {
        // A virtual device has no parent hardware, so deviceDir is ignored for it and callers pass
        // an empty path.
        const fs::path blockDir = virtualDevice ? root_ / "devices/virtual/block" / name : deviceDir / "block" / name;
        fs::create_directories(blockDir);
        std::ofstream(blockDir / "size") << "2048\n";
        // For sda the link is "../..", from block/sda up to the device folder. Virtual devices get
        // no such link.
        if (!virtualDevice) fs::create_directory_symlink(fs::relative(deviceDir, blockDir), blockDir / "device");
        fs::create_directories(root_ / "block");
        // Resolving this link leads into the devices tree, where the folders above show the
        // controller. Creating a link that exists throws, so a name can be used once per tree.
        fs::create_directory_symlink(fs::relative(blockDir, root_ / "block"), root_ / "block" / name);
    }
    std::string root() const { return root_.string(); }

private:
    fs::path root_;
};

// The pointer refers into the vector and is valid while that vector lives unchanged. A path that
// is not listed gives null, which callers check before use.
const DiskDescriptor* Find(const std::vector<DiskDescriptor>& disks, const std::string& path) {
    for (const auto& d : disks)
        if (d.path == path) return &d;
    return nullptr;
}

TEST(Sysfs, FixtureTreeGivesWhatEnumerationNeeds) {
    test::TempDir dir;
    FakeSysfs sys(dir);
    // PCI class 0x0106 is a SATA controller; the class codes below are 0x0c03 for USB, 0x0104 for
    // RAID and 0x0108 for NVMe.
    sys.Dir("pci0000:00/0000:00:1f.2", {{"class", "0x010601"}, {"vendor", "0x8086"}, {"device", "0x2922"}});
    auto sata = sys.Dir("pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0",
                        {{"type", "0"}, {"vendor", "ATA"}, {"model", "ST3500418AS"}, {"rev", "CC38"}});
    sys.Block(sata, "sda");

    sys.Dir("pci0000:00/0000:00:14.0", {{"class", "0x0c0330"}, {"vendor", "0x8086"}, {"device", "0xa36d"}});
    sys.Dir("pci0000:00/0000:00:14.0/usb2", {{"idVendor", "1d6b"}, {"bDeviceClass", "09"}});
    sys.Dir("pci0000:00/0000:00:14.0/usb2/2-1",
            {{"idVendor", "152d"}, {"bDeviceClass", "00"}, {"bDeviceSubClass", "00"}, {"bDeviceProtocol", "00"}});
    auto usb = sys.Dir("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0",
                       {{"type", "0"}, {"vendor", "JMicron"}, {"model", "Generic"}, {"rev", "0508"}});
    sys.Block(usb, "sdb");

    sys.Dir("pci0000:00/0000:00:03.0", {{"class", "0x010400"}, {"vendor", "0x1000"}, {"device", "0x005b"}});
    auto raid = sys.Dir("pci0000:00/0000:00:03.0/host2/target2:2:0/2:2:0:0",
                        {{"type", "0"}, {"vendor", "DELL"}, {"model", "PERC H710"}, {"rev", "3.13"}});
    sys.Block(raid, "sdc");

    // Hangs on the same controller as sda, so the peripheral type 5 is what keeps it off the list.
    auto optical = sys.Dir("pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0",
                           {{"type", "5"}, {"vendor", "HL-DT-ST"}, {"model", "DVD"}});
    sys.Block(optical, "sr0");

    sys.Dir("pci0000:00/0000:00:1d.0/0000:3d:00.0",
            {{"class", "0x010802"}, {"vendor", "0x144d"}, {"device", "0xa809"}});
    // An NVMe device folder has a model but no SCSI type, so a missing type must not exclude a
    // disk.
    auto nvme = sys.Dir("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0", {{"model", "Samsung SSD 980 1TB"}});
    sys.Block(nvme, "nvme0n1");

    sys.Dir("pci0000:00/0000:00:02.0", {{"class", "0x010000"}, {"vendor", "0x1af4"}, {"device", "0x1001"}});
    auto virtio = sys.Dir("pci0000:00/0000:00:02.0/virtio1", {{"vendor", "0x1af4"}, {"device", "0x0002"}});
    sys.Block(virtio, "vda");

    sys.Block({}, "loop0", true);
    sys.Block({}, "ram0", true);
    sys.Block({}, "zram0", true);

    const auto disks = linux_sysfs::ListDisks(sys.root(), "/dev", {});
    std::vector<std::string> paths;
    for (const auto& d : disks) paths.push_back(d.path);
    // The result is ordered by path, not by creation: nvme0n1 was added after the three sd disks.
    // The optical drive and the three virtual devices are absent.
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/nvme0n1", "/dev/sda", "/dev/sdb", "/dev/sdc", "/dev/vda"}));

    const auto* a = Find(disks, "/dev/sda");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->displayName, "ATA ST3500418AS");
    EXPECT_EQ(a->busCode, "SCS");
    ASSERT_FALSE(a->hardwareIds.empty());
    // Vendor and model are padded with underscores to 8 and 16 characters: ATA takes five,
    // ST3500418AS with its 11 characters takes five as well, and CC38 follows.
    EXPECT_EQ(a->hardwareIds[0], "SCSI\\DiskATA_____ST3500418AS_____CC38");
    const auto sataChoice = ChooseEngine(a->busCode, a->hardwareIds, DetectControllerKind(a->ancestorCompatibleIds));
    EXPECT_EQ(sataChoice.engineCode, engine::Scsi);
    EXPECT_EQ(sataChoice.subKind, 1);
    EXPECT_EQ(sataChoice.controller, ctSATA);

    const auto* b = Find(disks, "/dev/sdb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->busCode, "USB");
    // Folders without identifying attributes, such as the interface 2-1:1.0 and the SCSI host, add
    // no entry.
    ASSERT_EQ(b->ancestorCompatibleIds.size(), 3u);  // USB device, root hub, xHCI controller
    EXPECT_EQ(DetectControllerKind(b->ancestorCompatibleIds), ctUSB);

    const auto* c = Find(disks, "/dev/sdc");
    ASSERT_NE(c, nullptr);
    const auto raidChoice = ChooseEngine(c->busCode, c->hardwareIds, DetectControllerKind(c->ancestorCompatibleIds));
    // The RAID disk has SCSI type 0 like sda, yet gets sub-kind 2 where the SATA disk got 1; the
    // controller above it makes the difference.
    EXPECT_EQ(raidChoice.subKind, 2);
    EXPECT_EQ(raidChoice.controller, ctRAID);

    const auto* n = Find(disks, "/dev/nvme0n1");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->displayName, "Samsung SSD 980 1TB");
    // The controller is given as unknown on purpose: the bus code has to be enough to choose the
    // NVMe engine, as there are no hardware ids either.
    EXPECT_EQ(ChooseEngine(n->busCode, n->hardwareIds, ctUnknown).engineCode, engine::Nvme);
    EXPECT_EQ(DetectControllerKind(n->ancestorCompatibleIds), ctNVMe);
    EXPECT_TRUE(n->hardwareIds.empty());

    const auto* v = Find(disks, "/dev/vda");
    ASSERT_NE(v, nullptr);
    // The fixture gives virtio no model, so this name comes from the listing code.
    EXPECT_EQ(v->displayName, "Virtio Block Device");
    EXPECT_EQ(v->busCode, "VIR");

    // The option adds loop devices and nothing else virtual; the RAM disk stays hidden.
    const auto withLoop = linux_sysfs::ListDisks(sys.root(), "/dev", {.includeLoop = true});
    ASSERT_NE(Find(withLoop, "/dev/loop0"), nullptr);
    EXPECT_EQ(Find(withLoop, "/dev/loop0")->busCode, "LOP");
    EXPECT_EQ(Find(withLoop, "/dev/ram0"), nullptr);
}

// The kernel's disk driver takes four SCSI peripheral types; every other type
// (CD/DVD, tape, enclosure, processor) is not a disk.
TEST(Sysfs, ListsEveryPeripheralTypeTheDiskDriverTakes) {
    const std::pair<const char*, bool> types[] = {{"0", true},  {"7", true},  {"14", true},  {"20", true},
                                                  {"1", false}, {"5", false}, {"13", false}, {"3", false}};
    test::TempDir dir;
    FakeSysfs sys(dir);
    sys.Dir("pci0000:00/0000:00:14.0", {{"class", "0x0c0330"}, {"vendor", "0x8086"}, {"device", "0xa36d"}});
    std::vector<std::string> expected;
    int n = 0;
    for (const auto& [type, listed] : types) {
        // One disk per type, sda to sdh, so a wrong entry in the result points to its type. The
        // number n also makes the host and SCSI address unique.
        const std::string name = std::string("sd") + static_cast<char>('a' + n);
        const auto scsi = sys.Dir("pci0000:00/0000:00:14.0/host" + std::to_string(n) + "/target" + std::to_string(n) +
                                      ":0:0/" + std::to_string(n) + ":0:0:0",
                                  {{"type", type}, {"vendor", "VENDOR"}, {"model", "MODEL"}});
        sys.Block(scsi, name);
        if (listed) expected.push_back("/dev/" + name);
        ++n;
    }
    std::vector<std::string> paths;
    for (const auto& d : linux_sysfs::ListDisks(sys.root(), "/dev", {})) paths.push_back(d.path);
    EXPECT_EQ(paths, expected);
}

// This machine's own /sys: whatever it holds, nothing virtual is listed and
// every entry is a device node with a bus code.
TEST(Sysfs, RealTreeListsOnlyPhysicalDisks) {
    const auto disks = linux_sysfs::ListDisks("/sys", "/dev", {});
    // With an error code the filesystem calls do not throw, so a machine without /sys/block simply
    // has nothing to go through in the second loop.
    std::error_code ec;
    for (const auto& d : disks) {
        SCOPED_TRACE(d.path);
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test.
        EXPECT_EQ(d.path.rfind("/dev/", 0), 0u);
        EXPECT_EQ(d.busCode.size(), 3u);
        const auto name = fs::path(d.path).filename().string();
        const auto real = fs::canonical(fs::path("/sys/block") / name, ec).string();
        EXPECT_EQ(real.find("/devices/virtual/"), std::string::npos);
    }
    // The opposite direction of the loop above: starts from the kernel's virtual devices and
    // checks that none of them was listed.
    for (const auto& entry : fs::directory_iterator("/sys/block", ec)) {
        const auto name = entry.path().filename().string();
        if (fs::canonical(entry.path(), ec).string().find("/devices/virtual/") == std::string::npos) continue;
        for (const auto& d : disks) EXPECT_NE(d.path, "/dev/" + name);
    }
}

}  // namespace
}  // namespace kv::platform
