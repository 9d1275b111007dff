/*
 * Checks how disks become entries in the global DiskList. The controller kind comes from the
 * identifiers of a disk's ancestors, that kind and the bus code pick an engine, and an ini section
 * can replace the bus code before the pick. These steps are tested alone on plain inputs, then
 * whole runs over simulated drives check the list, its order and the progress texts. The runs work
 * on process-wide state (DiskList, EngineRegistry, the status view and the active provider), so
 * their fixture sets it up and clears it around each test.
 */
#include "disk/Enumeration.h"

#include <gtest/gtest.h>

#include "disk/DiskRegistry.h"
#include "disk/Startup.h"
#include "platform/sim/SimProvider.h"
#include "support/TempDir.h"

namespace kv {
namespace {

using Ids = std::vector<std::string>;

TEST(DetectControllerKind, WalksUpToThreeAncestors) {
    struct Case {
        const char* what;
        // The outer list holds the ancestors, nearest first, and the inner one the identifiers of
        // one ancestor. A nullopt stands for identifiers that could not be read.
        AncestorIds ancestors;
        TControllerType expected;
    };
    // Identifiers match from their start and may carry extra digits: "PCI\CC_010180" counts as
    // class 0101, but "PCI\VEN_1000&CC_010400" alone gives nothing. In the row about trimming, the
    // lower-case 0106 fails and the padded 0108 matches, hence ctNVMe. In the row with the empty
    // identifier, the 0106 behind it is skipped and the next ancestor's 0107 gives ctSAS.
    const Case cases[] = {
        {"AHCI parent, programming interface digits ignored",
         {Ids{"PCI\\VEN_8086&DEV_2922&CC_010601", "PCI\\CC_0106"}},
         ctSATA},
        {"RAID parent", {Ids{"PCI\\VEN_1000&CC_010400", "PCI\\CC_010400"}}, ctRAID},
        {"class only inside a longer identifier does not count", {Ids{"PCI\\VEN_1000&CC_010400"}}, ctUnknown},
        {"USB controller as third ancestor",
         {Ids{"USB\\Class_08&SubClass_06&Prot_50"}, Ids{"USB\\ROOT_HUB30"}, Ids{"PCI\\CC_0C0330"}},
         ctUSB},
        {"controller as fourth ancestor is too far",
         {Ids{"USB\\Class_08"}, Ids{"USB\\Class_09"}, Ids{"USB\\ROOT_HUB30"}, Ids{"PCI\\CC_0C0330"}},
         ctUnknown},
        {"no parent", {}, ctUnknown},
        {"unreadable identifiers stop the walk", {std::nullopt, Ids{"PCI\\CC_0106"}}, ctUnknown},
        {"an empty identifier ends that ancestor's list",
         {Ids{"ACPI\\X", "", "PCI\\CC_0106"}, Ids{"PCI\\CC_0107"}},
         ctSAS},
        {"identifiers are trimmed and compared case-sensitively", {Ids{"  pci\\cc_0106 ", "PCI\\CC_0108  "}}, ctNVMe},
        {"FC before SATA in table order", {Ids{"PCI\\CC_0C0400"}}, ctFiber},
        {"Thunderbolt", {Ids{"PCI\\CC_0C0A00"}}, ctThunderBolt},
        {"PATA from IDE class", {Ids{"PCI\\CC_010180"}}, ctPATA},
        {"PATA from ATA class", {Ids{"PCI\\CC_010520"}}, ctPATA},
        {"FireWire", {Ids{"PCI\\CC_0C0010"}}, ctFireWire},
        {"old USB class", {Ids{"PCI\\CC_0C0220"}}, ctUSB},
        {"SCSI", {Ids{"PCI\\CC_010000"}}, ctSCSI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(int(DetectControllerKind(c.ancestors)), int(c.expected));
    }
}

// For "SCS" the controller and the hardware identifiers decide together. An NVMe controller leads
// to the Nvme engine; the DiskATA marker gives subKind 1, even under a RAID controller; without
// the marker RAID, SAS, fibre and SCSI controllers give 2, while SATA and unknown ones give 3. Bus
// codes compare case-sensitively, so "scs" falls through to the generic engine.
TEST(ChooseEngine, BusCodeTable) {
    struct Case {
        const char* bus;
        Ids hardwareIds;
        TControllerType controller;
        uint32_t engineCode;
        int32_t subKind;
        // A detected controller is kept, and an unknown one may be filled in from the bus: "USB"
        // turns ctUnknown into ctUSB but leaves ctSATA alone. "NVM" leaves ctUnknown as it is.
        TControllerType resultController;
    };
    const Case cases[] = {
        {"USB", {}, ctUnknown, engine::Usb, 0, ctUSB},
        {"USB", {}, ctSATA, engine::Usb, 0, ctSATA},
        {"IDE", {}, ctPATA, engine::Ata, 0, ctPATA},
        {"SCS", {"SCSI\\DiskATA_____ST3500418AS_____CC38", "GenDisk"}, ctSATA, engine::Scsi, 1, ctSATA},
        {"SCS", {"SCSI\\DiskATA_____X"}, ctRAID, engine::Scsi, 1, ctRAID},  // marker wins over a RAID parent
        {"SCS", {"SCSI\\DiskDELL____PERC"}, ctRAID, engine::Scsi, 2, ctRAID},
        {"SCS", {}, ctSAS, engine::Scsi, 2, ctSAS},
        {"SCS", {}, ctFiber, engine::Scsi, 2, ctFiber},
        {"SCS", {}, ctSCSI, engine::Scsi, 2, ctSCSI},
        {"SCS", {"SCSI\\Diskata_____X"}, ctSATA, engine::Scsi, 3, ctSATA},  // marker is case-sensitive
        {"SCS", {}, ctUnknown, engine::Scsi, 3, ctUnknown},
        {"SBP", {}, ctUnknown, engine::FireWire, 0, ctFireWire},
        {"scs", {}, ctSATA, engine::Generic, 0, ctSATA},
        {"NVM", {}, ctNVMe, engine::Nvme, 0, ctNVMe},
        {"NVM", {}, ctUnknown, engine::Nvme, 0, ctUnknown},
        {"SCS", {}, ctNVMe, engine::Nvme, 0, ctNVMe},  // Windows' NVMe driver: SCSI bus, NVMe controller
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bus) + " " + ControllerTypeText(c.controller));
        const auto choice = ChooseEngine(c.bus, c.hardwareIds, c.controller);
        EXPECT_EQ(choice.engineCode, c.engineCode);
        EXPECT_EQ(choice.subKind, c.subKind);
        EXPECT_EQ(choice.controller, c.resultController);
    }
}

TEST(ApplyBusOverride, FirstMatchingSectionDecides) {
    test::TempDir dir;
    // Sections are found by their DeviceID value, not by their name. /dev/sdb stands in two of
    // them, so the order in the file matters: [NoType] comes first and hides the SCS of [Later].
    const std::string path = dir.Write("main.ini",
                                       "[MAIN]\nUseDFP=NONE\n"
                                       "[Other]\nDeviceID=/dev/sdz\nType=IDE\n"
                                       "[NoType]\nDeviceID=/dev/sdb\n"
                                       "[Later]\nDeviceID=/dev/sdb\nType=SCS\n"
                                       "[Lower]\nDeviceID=/dev/sdc\nType=scs\n"
                                       "[Usb]\nDeviceID=/dev/sdd\nType=SCS\n");
    platform::IniFile ini(path);
    EXPECT_EQ(ApplyBusOverride(ini, "/dev/sdd", "USB"), "SCS");
    // The override has to happen before the engine is chosen: the same disk would get the Usb
    // engine from its own bus code.
    EXPECT_EQ(ChooseEngine(ApplyBusOverride(ini, "/dev/sdd", "USB"), {}, ctUnknown).engineCode, engine::Scsi);
    // Written as it stands, so "scs" selects the generic engine.
    EXPECT_EQ(ApplyBusOverride(ini, "/dev/sdc", "USB"), "scs");
    EXPECT_EQ(ChooseEngine("scs", {}, ctUnknown).engineCode, engine::Generic);
    // A matching section without Type keeps the bus code and ends the search.
    EXPECT_EQ(ApplyBusOverride(ini, "/dev/sdb", "USB"), "USB");
    // The path compares case-sensitively; no section: unchanged.
    EXPECT_EQ(ApplyBusOverride(ini, "/dev/SDZ", "SCS"), "SCS");
    EXPECT_EQ(ApplyBusOverride(ini, "/dev/sdy", "SBP"), "SBP");
}

// Keeps the texts in call order, so a test can compare the whole sequence and not just the last
// text shown.
class RecordingStatusView : public IStartupStatusView {
public:
    void ShowStatus(const std::string& t) override { statuses.push_back(t); }
    void ShowDetail(const std::string& t) override { details.push_back(t); }
    std::vector<std::string> statuses, details;
};

class EnumerationRun : public ::testing::Test {
protected:
    void SetUp() override {
        DiskList.Clear();
        // Cleared before registering, so that engines left by an earlier test do not remain beside
        // the new ones.
        EngineRegistry.Clear();
        RegisterDiskEngines();
        SetStartupStatusView(&view);
    }
    void TearDown() override {
        // The view is a member of the fixture and was handed out as a plain pointer, so it must be
        // withdrawn before the fixture is destroyed.
        SetStartupStatusView(nullptr);
        DiskList.Clear();
        platform::SetActiveProvider(nullptr);
    }
    // Writes the drive description to a file, loads it and makes the provider the active one. Call
    // it before EnumerateDisks, which takes the returned provider.
    std::shared_ptr<platform::sim::SimProvider> Provider(const std::string& simText) {
        auto p = std::make_shared<platform::sim::SimProvider>(dir.Write("drives.ini", simText));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one.
        EXPECT_EQ(p->error(), "");
        platform::SetActiveProvider(p);
        return p;
    }
    test::TempDir dir;
    RecordingStatusView view;
};

TEST_F(EnumerationRun, TenDisksTenStatusesInListOrder) {
    std::string sim;
    for (int i = 0; i < 10; ++i)
        sim += "[d" + std::to_string(i) + "]\nname=Disk " + std::to_string(i) +
               "\nbus=NVM\nsectors=" + std::to_string(1000 + i) + "\n";
    auto provider = Provider(sim);
    // This test writes no main.ini, so the run has to manage without a settings file.
    platform::IniFile settings(dir / "main.ini");
    const auto decided = EnumerateDisks(*provider, settings);

    ASSERT_EQ(DiskList.Count(), 10);
    ASSERT_EQ(decided.size(), 10u);
    std::vector<std::string> expected;
    // The status is sent again for each disk with the running count, so ten disks give "Drives
    // Detected: 1" up to "Drives Detected: 10", not one final total.
    for (int i = 1; i <= 10; ++i) expected.push_back("Drives Detected: " + std::to_string(i));
    EXPECT_EQ(view.statuses, expected);
    EXPECT_EQ(view.details.front(), "Loading Parameters");
    EXPECT_EQ(view.details[1], "Reading Drives List");
    // Two loading steps are reported first, so the drive texts begin at index 2.
    EXPECT_EQ(view.details[2], "Drive: Disk 0");
    EXPECT_EQ(DiskList.GetItem(DiskList.Count() - 1)->WinModel(), "Disk 9");
    // Disk i was given 1000 + i sectors, so 1009 at index 9 shows that the list keeps the
    // provider's order.
    EXPECT_EQ(DiskList.GetItem(9)->LBA(), 1009);
}

TEST_F(EnumerationRun, UnnamedAndUnopenableDisksAreStillListedAndFailCleanly) {
    auto provider = Provider("[a]\nbus=XYZ\nsectors=64\n[b]\nname=Gone\nbus=NVM\nunopenable=1\n");
    platform::IniFile settings(dir.Write("main.ini", "[MAIN]\nUseDFP=yes\n"));
    EnumerateDisks(*provider, settings);
    // EnumerateDisks also reads the settings: UseDFP is a global that it sets from the [MAIN]
    // section.
    EXPECT_TRUE(UseDFP);
    ASSERT_EQ(DiskList.Count(), 2);
    EXPECT_EQ(DiskList.GetItem(0)->Model(), "Unknown");
    EXPECT_EQ(DiskList.GetItem(0)->DiskType(), dt::NotIdentified);

    const DiskRef gone = DiskList.GetItem(1);
    EXPECT_EQ(gone->Model(), "Gone");
    EXPECT_EQ(gone->LBA(), 0);
    uint8_t buf[512];
    int64_t pos = 0;
    // Starts at a value the call would not produce, so the 0 checked below proves that a failed
    // read still writes its count.
    uint32_t got = 99;
    EXPECT_EQ(gone->ReadDisk(buf, pos, 512, got), platform::kErrorNotFound);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(gone->VerifyDisk({0, 512}), platform::kErrorNotFound);
    EXPECT_NE(gone->SpinDown(), 0u);
    EXPECT_EQ(gone->GetID(buf), kResultNotCarried);
}

}  // namespace
}  // namespace kv
