// A result code alone does not tell its reason (1 is "no transport", "the
// drive refused" and, on Linux, EPERM): every operation keeps its result with
// the kind, and the words for it follow the kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TransportFakeDevice.h"
#include "disk/DiskResult.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

// Two simulated disks, one ATA and one SCSI. The path in each table row below must name one of
// these two.
const std::string kSet =
    "[ata]\npath = sim:ata\nbus = IDE\nkind = ata\nsectors = 64\n"
    "[sas]\npath = sim:sas\nbus = SCS\nkind = scsi\nsectors = 64\ncontroller = PCI\\CC_010700\n";

platform::AtaReply AtaError(uint32_t error) {
    platform::AtaReply r;
    r.error = error;
    return r;
}

// Each row installs an answer in a fake device, runs one disk operation on it, then checks the
// returned code, the kind kept in LastResult and the text of the reason. The first three rows all
// end in code 1 with three different kinds, so a mix-up of kinds shows even where the number is
// right.
TEST(ResultKind, EveryFailureKeepsItsReason) {
    struct Case {
        const char* what;
        const char* path;
        std::function<void(test::TransportFakeDevice&)> answer;
        std::function<uint32_t(IDisk&)> run;
        uint32_t code;
        TResultKind kind;
        std::string reason;
    };
    const uint32_t denied = 1;  // EPERM on Linux: the same number as "cannot be carried"
    const Case cases[] = {
        {"system refuses the ATA pass-through", "sim:ata",
         [&](test::TransportFakeDevice& d) { d.onAta = [&](platform::AtaRequest&) { return AtaError(denied); }; },
         [](IDisk& d) { return d.SMARTTest(1); }, denied, TResultKind::PlatformError,
         platform::ErrorText(denied) + " (system error 1)"},
        {"no transport for SET FEATURES on a SCSI disk", "sim:sas", [](test::TransportFakeDevice&) {},
         [](IDisk& d) { return d.SetFeature(0x4280); }, kResultNotCarried, TResultKind::NotCarried,
         "this disk has no transport that carries the command"},
        {"drive answers the vendor command with its error bit", "sim:ata",
         [](test::TransportFakeDevice& d) {
             d.onAta = [](platform::AtaRequest&) {
                 platform::AtaReply r;
                 r.registersValid = true;
                 // Register 6 is the ATA status, and its bit 0 is the error bit: 0x51 & 0x01 is 1.
                 // The call itself succeeds, so only this byte, together with registersValid,
                 // tells of the failure.
                 r.registers[6] = 0x51;
                 return r;
             };
         },
         [](IDisk& d) {
             uint32_t len = 0;
             return d.ExecuteCommand(0xFB, nullptr, len);
         },
         kResultNotCarried, TResultKind::DriveRefused, "the drive reported failure"},
        {"system refuses START STOP UNIT", "sim:sas",
         [&](test::TransportFakeDevice& d) {
             // The system error is the first value of the reply. The operation does not return it
             // as its code: the caller gets kResultScsiTimeout, and the error survives only in the
             // reason's text.
             d.onScsi = [&](const platform::ScsiRequest&) { return platform::ScsiReply{denied, 0, 0}; };
         },
         [](IDisk& d) { return d.SpinDown(); }, kResultScsiTimeout, TResultKind::ScsiNoSense,
         "the system did not pass the command on: " + platform::ErrorText(denied)},
        {"target refuses a log page", "sim:sas",
         [](test::TransportFakeDevice& d) {
             d.onScsi = [](const platform::ScsiRequest& r) {
                 // Fixed-format sense data: the key is in byte 2 (0x05), the additional code and
                 // its qualifier in bytes 12 and 13 (0x24, 0x00). The expected code packs them as
                 // key, code, qualifier: 0x052400.
                 const uint8_t sense[18] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00};
                 // The smaller of the two sizes keeps the copy inside the sense buffer of the
                 // request, which may be shorter than 18 bytes.
                 std::memcpy(r.sense, sense, std::min<size_t>(sizeof sense, r.senseLength));
                 return platform::ScsiReply{0, 0, 2};
             };
         },
         [](IDisk& d) {
             uint8_t buf[512];
             uint32_t len = sizeof buf;
             return d.ExecuteCommand(0x0B4D, buf, len);
         },
         0x052400, TResultKind::ScsiSense, "SCSI sense key 0x5, additional sense 0x24/0x00"},
        {"a read the system fails", "sim:ata", [](test::TransportFakeDevice&) {},
         [](IDisk& d) {
             uint8_t buf[512];
             int64_t pos = 0;
             uint32_t got = 0;
             // This row needs no scripted answer, because the fake's read returns
             // kErrorNotSupported whatever it is asked.
             return d.ReadDisk(buf, pos, 512, got);
         },
         platform::kErrorNotSupported, TResultKind::PlatformError, platform::ErrorText(platform::kErrorNotSupported)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new disk set for each row, so that the result kept by one operation cannot satisfy the
        // checks of the next.
        test::SimDiskSet set(kSet);
        const DiskRef disk = set.Disk(c.path);
        auto fake = std::make_shared<test::TransportFakeDevice>();
        c.answer(*fake);
        // The fake replaces the simulated device only after the disk was found through the set,
        // and before the operation runs.
        disk->SetDevHandle(fake);
        EXPECT_EQ(c.run(*disk), c.code);
        const TDiskResult last = disk->LastResult();
        EXPECT_EQ(int(last.kind), int(c.kind));
        EXPECT_EQ(last.Code(), c.code);
        // The reason is searched for as a part of the whole text, so words around it may change
        // without breaking the row.
        EXPECT_NE(ResultReason(last).find(c.reason), std::string::npos) << ResultReason(last);
    }
}

TEST(ResultKind, SuccessAfterFailureIsReportedAsSuccess) {
    test::SimDiskSet set(kSet);
    const DiskRef disk = set.Disk("sim:ata");
    EXPECT_EQ(disk->SetFeature(0x4280), 0u);
    EXPECT_TRUE(disk->LastResult().ok());
    auto fake = std::make_shared<test::TransportFakeDevice>();
    fake->onAta = [](platform::AtaRequest&) { return AtaError(platform::kErrorIo); };
    // The working handle is kept before the swap, since the last step puts it back to show that a
    // success replaces the stored failure.
    const DeviceHandle real = disk->DevHandle();
    disk->SetDevHandle(fake);
    EXPECT_EQ(disk->SetFeature(0x4280), platform::kErrorIo);
    EXPECT_EQ(int(disk->LastResult().kind), int(TResultKind::PlatformError));
    disk->SetDevHandle(real);
    EXPECT_EQ(disk->SetFeature(0x4280), 0u);
    EXPECT_TRUE(disk->LastResult().ok());
}

}  // namespace
}  // namespace kv
