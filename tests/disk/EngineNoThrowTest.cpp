// Every operation of every engine answers with a result code, on drives that
// answer, refuse, time out or cannot be opened.
#include <gtest/gtest.h>

#include <vector>

#include "support/SimDiskSet.h"

namespace kv {
namespace {

// Builds forty simulated drives, one for each pairing of five buses with eight drive kinds, and
// runs the same series of disk calls on each. Some drives are also made silent to identification
// or impossible to open. The calls pass only if none throws; the codes they return are not
// compared, since they differ from drive to drive.
TEST(EngineNoThrow, EveryOperationOnEveryKindOfDrive) {
    const std::string st = "ata_data = " + test::Blob("ST320410A--3.39") + "\n";
    std::string description;
    int n = 0;
    for (const char* bus : {"IDE", "USB", "SBP", "SCS", "NVM"})
        for (const char* kind :
             {"ata", "sat", "bridge-jmicron", "bridge-none", "scsi", "card-reader", "timeout", "generic"}) {
            // The section number is n - 1, so the extra keys fall on d2, d5, d8 (silent) and d4,
            // d9, d14 (unopenable). Drive d14 has n = 15 and gets both.
            ++n;
            description += "[d" + std::to_string(n - 1) + "]\nbus = " + bus + "\nkind = " + kind + "\nsectors = 64\n" +
                           st + (n % 3 == 0 ? "silent_identify = yes\n" : "") + (n % 5 == 0 ? "unopenable = 1\n" : "");
        }
    test::SimDiskSet set(description);
    // A drive that cannot be opened must still have its entry in the list, or the loop below would
    // pass without having tried it.
    ASSERT_EQ(DiskList.Count(), n);
    for (int i = 0; i < DiskList.Count(); ++i) {
        IDisk& d = *DiskList.GetItem(i);
        SCOPED_TRACE(d.DevID());
        std::vector<uint8_t> buf(65536);
        uint32_t len = 512, got = 0;
        int64_t pos = 0;
        // len goes in by reference, so a code in the loop starts with whatever length the call
        // before it left.
        EXPECT_NO_THROW({
            d.ReadDisk(buf.data(), pos, 512, got);
            d.VerifyDisk({0, 512});
            d.EnableSMART();
            d.DisableSMART();
            d.GetSMARTAtt(buf.data());
            d.GetSMARTTresh(buf.data());
            d.GetID(buf.data());
            d.GetID(nullptr);
            d.GetSMARTAtt(nullptr);
            d.SetFeature(0x4280);
            d.SetFeature(0x00F0);
            d.SpinDown();
            d.SpinUp();
            d.SMARTTest(1);
            for (uint16_t code : {0x00FB, 0x0D4D, 0x3F15, 0x1837, 0x1234, 0xFFFF})
                d.ExecuteCommand(code, buf.data(), len);
            len = 70000;
            d.ExecuteCommand(0x004D, buf.data(), len);
            d.ExecuteCommand(0x004D, nullptr, len);
        });
    }
}

}  // namespace
}  // namespace kv
