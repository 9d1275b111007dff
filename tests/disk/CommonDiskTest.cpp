// The disk model over a simulated drive: creation, the common sector access and
// the result convention, through the generic engine.
#include <gtest/gtest.h>

#include "disk/DiskRegistry.h"
#include "disk/engines/TGenericDisk.h"
#include "platform/Process.h"
#include "platform/sim/SimProvider.h"
#include "support/TempDir.h"

namespace kv {
namespace {

// One simulated drive of 4096 sectors, of which sector 2000 is bad, opened through the generic
// engine. The active provider is shared by the whole process, so TearDown clears it before another
// test can meet it.
class GenericDiskOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        provider = std::make_shared<platform::sim::SimProvider>(
            dir.Write("drives.ini", "[d]\nname=Sim NVMe\nbus=NVM\nimage=d.img\nsectors=4096\nbad=2000\n"));
        // A drive file that does not parse stops the test here, before the provider is made
        // active.
        ASSERT_EQ(provider->error(), "");
        // Must come before CreateDisk, which is given only the path sim:d and not the provider.
        platform::SetActiveProvider(provider);
        disk = CreateDisk<TGenericDisk>("sim:d", "Sim NVMe", 0, ctNVMe);
    }
    void TearDown() override { platform::SetActiveProvider(nullptr); }
    // Members are destroyed in reverse order, so the disk goes first, then the provider, and the
    // directory with the drive file last.
    test::TempDir dir;
    std::shared_ptr<platform::sim::SimProvider> provider;
    std::shared_ptr<TGenericDisk> disk;
};

TEST_F(GenericDiskOnSim, CreationAndIdentification) {
    EXPECT_EQ(disk->DiskType(), dt::NotIdentified);
    EXPECT_EQ(disk->LBA(), 4096);
    EXPECT_EQ(disk->SectorSize(), 512);
    EXPECT_EQ(disk->Model(), "Sim NVMe");
    EXPECT_EQ(disk->WinModel(), "Sim NVMe");
    EXPECT_EQ(disk->DevID(), "sim:d");
    EXPECT_EQ(disk->ControllerType(), "NVMe Controller");
    EXPECT_EQ(disk->DevNum(), -1);
    EXPECT_FALSE(disk->SMARTSupport());
    EXPECT_EQ(disk->BlockSize(), 0);
}

TEST_F(GenericDiskOnSim, SectorAccessAndResultConvention) {
    std::vector<uint8_t> data(1024, 0x3C), back(1024);
    int64_t pos = 512 * 10;
    uint32_t n = 0;
    ASSERT_EQ(disk->WriteDisk(data.data(), pos, 1024, n), 0u);
    // The position is passed as a variable but must come back unchanged, because the read below
    // uses it again for the same sectors.
    EXPECT_EQ(pos, 512 * 10);
    ASSERT_EQ(disk->ReadDisk(back.data(), pos, 1024, n), 0u);
    EXPECT_EQ(back, data);
    // The range is a byte offset and a byte length. This one covers sectors 1990 to 1999 and ends
    // just before the bad sector; the next covers 1995 to 2004 and so runs into it.
    EXPECT_EQ(disk->VerifyDisk({512 * 1990, 512 * 10}), 0u);
    EXPECT_EQ(disk->VerifyDisk({512 * 1995, 512 * 10}), platform::kErrorIo);

    // A write whose seek does not land returns 1 and writes nothing.
    pos = -512;
    EXPECT_EQ(disk->WriteDisk(data.data(), pos, 512, n), kResultNotCarried);
    EXPECT_EQ(n, 0u);

    // The sector commands leave the priority alone: a raise that covers the whole
    // test (the surface test's own) must survive every command in it.
    platform::SetProcessPriority(platform::PriorityLevel::High);
    // The refused write left pos at -512, so it has to be set again.
    pos = 512 * 10;
    EXPECT_EQ(disk->ReadDisk(back.data(), pos, 1024, n), 0u);
    EXPECT_EQ(disk->VerifyDisk({512 * 10, 1024}), 0u);
    EXPECT_EQ(disk->WriteDisk(data.data(), pos, 1024, n), 0u);
    pos = -512;
    EXPECT_EQ(disk->WriteDisk(data.data(), pos, 512, n), kResultNotCarried);
    EXPECT_EQ(platform::GetProcessPriority(), platform::PriorityLevel::High);
    // The priority belongs to the process, so it is put back for the tests that follow.
    platform::SetProcessPriority(platform::PriorityLevel::Normal);

    // Commands this engine cannot carry.
    std::vector<uint8_t> id(512, 0xEE);
    // The 0xEE fill shows that a refused GetID leaves the caller's buffer as it was.
    EXPECT_EQ(disk->GetID(id.data()), kResultNotCarried);
    EXPECT_EQ(id, std::vector<uint8_t>(512, 0xEE));
    EXPECT_EQ(disk->SetFeature(0x4280), kResultNotCarried);
    EXPECT_EQ(disk->SMARTTest(1), kResultNotCarried);
    // SetAAM answers kResultOk although this engine has just refused SetFeature, so the two
    // results cannot stand in for each other.
    EXPECT_EQ(disk->SetAAM(0x80), kResultOk);
    uint32_t len = 0;
    EXPECT_EQ(disk->ExecuteCommand(0xFB, nullptr, len), kResultNotCarried);
    EXPECT_EQ(disk->ExecuteCommand(0x0D4D, nullptr, len), kResultOk);
    // The simulated generic drive carries no SCSI: the platform's error, packed as "no sense".
    EXPECT_EQ(disk->SpinDown(), 0xFFFFFFFFu);
}

// Drives are made here through the registry record's creator, not by CreateDisk, and the different
// sizes, 8 and 16 sectors, tell them apart in the list.
TEST(DiskList, AddGetSetAndRegistryRecords) {
    TIDiskList list;
    EXPECT_EQ(list.Count(), 0);
    test::TempDir dir;
    auto provider =
        std::make_shared<platform::sim::SimProvider>(dir.Write("d.ini", "[a]\nsectors=8\n[b]\nsectors=16\n"));
    platform::SetActiveProvider(provider);
    TEngineRegistry registry;
    EXPECT_FALSE(registry.IsRegistered(engine::Generic));
    registry.Register(MakeEngineRecord<TGenericDisk>(engine::Generic, "Generic Disk"));
    ASSERT_TRUE(registry.IsRegistered(engine::Generic));
    // The record pointer is used without a null test, which is why the registration above is an
    // ASSERT.
    const auto* r = registry.Find(engine::Generic);
    EXPECT_EQ(r->FormatString, "Generic Disk");
    list.Add(r->DiskObjectCreator("sim:a", "A", 0, ctUnknown));
    list.Add(r->DiskObjectCreator("sim:b", "B", 0, ctUnknown));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(list.Count() - 1)->LBA(), 16);
    // Afterwards both slots hold drive B, and the first entry, A, is gone from the list.
    list.SetItem(0, list.GetItem(1));
    EXPECT_EQ(list.GetItem(0)->WinModel(), "B");
    EXPECT_EQ(ControllerTypeText(static_cast<TControllerType>(11)), "Unknown Controller");
    EXPECT_EQ(ControllerTypeText(ctUnknown), "Unknown Controller");
    platform::SetActiveProvider(nullptr);
}

}  // namespace
}  // namespace kv
