// Identification by every engine against simulated drives: each DiskType that
// identification can reach, with the fields and flags it leaves.
#include <gtest/gtest.h>

#include "disk/DiskTypes.h"
#include "support/SimDiskSet.h"

namespace kv {
namespace {

using test::Blob;

// S SMART, s short, e extended, c conveyance, A AAM, P APM, M power management,
// I ATA features, X SCSI features, D SSD.
std::string Flags(const IDisk& d) {
    // Letters are added in the fixed order of the table, so one string comparison checks all ten
    // flags, and a failure shows at once which letter is missing or extra.
    std::string f;
    const std::pair<char, bool> all[] = {{'S', d.SMARTSupport()},        {'s', d.ShortTestSupport()},
                                         {'e', d.ExtTestSupport()},      {'c', d.ConvTestSupport()},
                                         {'A', d.AAMSupport()},          {'P', d.APSupport()},
                                         {'M', d.PMSupport()},           {'I', d.IDEFeaturesSupport()},
                                         {'X', d.SCSIFeaturesSupport()}, {'D', d.isSSD()}};
    for (const auto& [letter, on] : all)
        if (on) f += letter;
    return f;
}

struct Case {
    const char* what;
    std::string section;  // keys of the one drive, besides path, name and sectors
    // Handed to SimDiskSet beside the drive text; empty except in the row that needs kDfp.
    std::string settings;
    uint32_t diskType;
    std::string model, serial, firmware, flags;
    // Normally the 2048 sectors the platform reports. Without that length the engines differ: 0,
    // the count from the identity, or the last block address, which is one less than the count.
    int64_t lba;
    int64_t sectorSize = 512;
};

const std::string kSt = "ata_data = " + Blob("ST320410A--3.39") + "\n";
const std::string kIntel = "ata_data = " + Blob("INTEL_SSDSA2CW120G3--4PC10302") + "\n";
const std::string kFujitsu = "ata_data = " + Blob("FUJITSU_MHY2120BH--0084000D") + "\n";
const std::string kMaxtor = "ata_data = " + Blob("Maxtor_96147H8--BAC51KJ0") + "\n";
const std::string kSt9 = "ata_data = " + Blob("ST9100821AS--3.CME") + "\n";
const std::string kSas = "controller = PCI\\CC_010700\n";  // SAS controller, no ATA marker: sub-kind 2
// Needed for the SMART driver path: the same drive stays unidentified without it.
const std::string kDfp = "[MAIN]\nUseDFP = yes\n";

// Builds a fresh set with one drive for each row, so no state passes from one row to the next. The
// fixed keys come first and the row's keys are added to the same section.
void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    test::SimDiskSet set("[d]\npath = sim:d\nname = Platform Name\nsectors = 2048\n" + c.section, c.settings);
    const DiskRef d = set.Disk("sim:d");
    // A failed ASSERT leaves only this function, so the caller's loop goes on with the remaining
    // rows.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->DiskType(), c.diskType) << std::hex << d->DiskType();
    // Platform Name here means that no identity or INQUIRY text replaced the name the drive was
    // created with.
    EXPECT_EQ(d->Model(), c.model);
    EXPECT_EQ(d->Serial(), c.serial);
    EXPECT_EQ(d->Firmware(), c.firmware);
    EXPECT_EQ(Flags(*d), c.flags);
    EXPECT_EQ(d->LBA(), c.lba);
    EXPECT_EQ(d->SectorSize(), c.sectorSize);
}

// Follows the ATA engine through its access paths. A path that answers with an empty identity does
// not end the search: with ata silenced, the same drive is identified through ide.
TEST(EngineIdentify, AtaEngine) {
    const Case cases[] = {
        {"ATA pass-through first", "bus = IDE\nkind = ata\n" + kSt, "", dt::AtaPassThrough, "ST320410A", "5FB3QF34",
         "3.39", "SseAPMI", 2048},
        {"IDE pass-through", "bus = IDE\nkind = ata\nata_paths = ide\n" + kSt, "", dt::IdePassThrough, "ST320410A",
         "5FB3QF34", "3.39", "SseAPMI", 2048},
        {"identity left empty on the first path: the next is tried",
         "bus = IDE\nkind = ata\nata_paths = ata, ide\nsilent_identify = ata\n" + kSt, "", dt::IdePassThrough,
         "ST320410A", "5FB3QF34", "3.39", "SseAPMI", 2048},
        {"miniport: no ATA features, self-tests still read", "bus = IDE\nkind = ata\nata_paths = miniport\n" + kIntel,
         "", dt::Miniport, "INTEL SSDSA2CW120G3", "CVPR109301UZ120LGN", "4PC10302", "SsecMD", 2048},
        {"SMART driver with UseDFP", "bus = IDE\nkind = ata\nata_paths = smart_driver\n" + kSt, kDfp, dt::SmartDriver,
         "ST320410A", "5FB3QF34", "3.39", "SseAPM", 2048},
        {"SMART driver without UseDFP", "bus = IDE\nkind = ata\nata_paths = smart_driver\n" + kSt, "",
         dt::NotIdentified, "Platform Name", "", "", "", 2048},
        {"SMART read refused: no self-test flags", "bus = IDE\nkind = ata\nata_fail = B0:D0\n" + kSt, "",
         dt::AtaPassThrough, "ST320410A", "5FB3QF34", "3.39", "SAPMI", 2048},
        {"nothing answers", "bus = IDE\nkind = generic\n", "", dt::NotIdentified, "Platform Name", "", "", "", 2048},
        {"size from the platform only: no length, LBA 0", "bus = IDE\nkind = ata\nno_length = 1\n" + kSt, "",
         dt::AtaPassThrough, "ST320410A", "5FB3QF34", "3.39", "SseAPMI", 0},
    };
    for (const auto& c : cases) Check(c);
}

// Each bridge kind must be recognised by its own protocol and lead to its own DiskType. When none
// of them answers, the engine falls back to the miniport, then to the INQUIRY strings, and at last
// to the type the drive was created with.
TEST(EngineIdentify, UsbEngine) {
    // The INQUIRY rows pin the rule for the serial: byte 36 must be at least 32. XY12 starts with
    // a printable character and gives XY, while 0 or 0x1F in that place gives an empty serial. A
    // card reader without a length gets -No media added to its model and LBA 0. In the timeout row
    // even the platform's 2048 sectors are missing, so LBA is 0 there too.
    const Case cases[] = {
        {"Cypress-style", "bus = USB\nkind = bridge-cypress\n" + kFujitsu, "", dt::UsbCypress, "FUJITSU MHY2120BH",
         "K434T81257SL", "0084000D", "SsecAPMI", 2048},
        {"SAT", "bus = USB\nkind = bridge-sat\n" + kMaxtor, "", dt::UsbSat, "Maxtor 96147H8", "N80BR8EC", "BAC51KJ0",
         "SseAPMI", 2048},
        {"JMicron-style", "bus = USB\nkind = bridge-jmicron\n" + kSt9, "", dt::UsbJMicron, "ST9100821AS", "5NJ0R13A",
         "3.CME", "SsePMI", 2048},
        {"Sunplus-style", "bus = USB\nkind = bridge-sunplus\n" + kSt, "", dt::UsbSunplus, "ST320410A", "5FB3QF34",
         "3.39", "SseAPMI", 2048},
        {"Prolific-style", "bus = USB\nkind = bridge-prolific\n" + kSt, "", dt::UsbProlific, "ST320410A", "5FB3QF34",
         "3.39", "SseAPMI", 2048},
        {"bridge command 0xE3", "bus = USB\nkind = bridge-e3\n" + kSt, "", dt::UsbE3, "ST320410A", "5FB3QF34", "3.39",
         "SseAPMI", 2048},
        {"bridge command 0xE0", "bus = USB\nkind = bridge-e0\n" + kIntel, "", dt::UsbE0, "INTEL SSDSA2CW120G3",
         "CVPR109301UZ120LGN", "4PC10302", "SsecMID", 2048},
        {"miniport only: no ATA features", "bus = USB\nkind = bridge-none\nata_paths = miniport\n" + kSt, "",
         dt::UsbMiniport, "ST320410A", "5FB3QF34", "3.39", "SseAPM", 2048},
        {"INQUIRY only; serial needs a printable byte 36",
         "bus = USB\nkind = bridge-none\nvendor = ACME\nproduct = Dock\ninquiry_serial = XY12\n", "",
         dt::UsbInquiryOnly, "ACME    Dock", "XY", "0100", "", 2048},
        {"INQUIRY byte 36 = 0: no serial", "bus = USB\nkind = bridge-none\n", "", dt::UsbInquiryOnly, "USB     Bridge",
         "", "0100", "", 2048},
        {"INQUIRY byte 36 below 32: no serial", "bus = USB\nkind = bridge-none\ninquiry_serial = \x1FZ\n", "",
         dt::UsbInquiryOnly, "USB     Bridge", "", "0100", "", 2048},
        {"memory stick with medium", "bus = USB\nkind = card-reader\n", "", dt::UsbRemovable, "Generic Card Reader", "",
         "1.00", "", 2048},
        {"empty card reader", "bus = USB\nkind = card-reader\nno_length = 1\n", "", dt::UsbRemovable,
         "Generic Card Reader-No media", "", "1.00", "", 0},
        {"nothing answers: creation code", "bus = USB\nkind = timeout\n", "", dt::IdePassThrough, "Platform Name", "",
         "", "", 0},
    };
    for (const auto& c : cases) Check(c);
}

// Covers fewer protocols than USB: a Cypress bridge, which the USB engine identifies, ends here as
// INQUIRY only, although the same kind of ATA drive is behind it.
TEST(EngineIdentify, FireWireEngine) {
    // The serial row uses the same bytes as the USB one, 0x1F and Z, but expects Z: this engine
    // does not test byte 36, and the control byte does not appear in the result. Keep the two
    // engines apart if the INQUIRY code is ever shared.
    const Case cases[] = {
        {"SAT", "bus = SBP\nkind = bridge-sat\n" + kSt, "", dt::FireWireSat, "ST320410A", "5FB3QF34", "3.39", "SseAPMI",
         2048},
        {"JMicron-style", "bus = SBP\nkind = bridge-jmicron\n" + kSt, "", dt::FireWireJMicron, "ST320410A", "5FB3QF34",
         "3.39", "SseAPMI", 2048},
        {"Prolific-style", "bus = SBP\nkind = bridge-prolific\n" + kSt, "", dt::FireWireProlific, "ST320410A",
         "5FB3QF34", "3.39", "SseAPMI", 2048},
        {"miniport only", "bus = SBP\nkind = bridge-none\nata_paths = miniport\n" + kSt, "", dt::FireWireMiniport,
         "ST320410A", "5FB3QF34", "3.39", "SseAPM", 2048},
        {"INQUIRY only, serial taken without a test of byte 36",
         "bus = SBP\nkind = bridge-none\ninquiry_serial = \x1FZ\n", "", dt::FireWireInquiryOnly, "USB     Bridge", "Z",
         "0100", "", 2048},
        {"a Cypress bridge is no FireWire protocol", "bus = SBP\nkind = bridge-cypress\n" + kSt, "",
         dt::FireWireInquiryOnly, "USB     Bridge", "", "0100", "", 2048},
        {"nothing answers", "bus = SBP\nkind = timeout\n", "", dt::IdePassThrough, "Platform Name", "", "", "", 0},
    };
    for (const auto& c : cases) Check(c);
}

// Two families of drives pass through this engine: SATA disks reached by SAT, ATA pass-through or
// miniport, and true SCSI disks known by INQUIRY. A SATA disk whose SMART ENABLE or READ DATA
// fails is demoted to NotIdentified and loses its feature flags, but keeps model, serial, firmware
// and the SSD flag.
TEST(EngineIdentify, ScsiEngine) {
    // Some rows differ in one key to show what it decides. Clearing word 82 removes only the M, so
    // SMART does not depend on that word. With INQUIRY version 0, the kSas line makes the result
    // ScsiInquiryOnly; without it the ATA attempt is made first and the result is NotIdentified.
    // With no partition length, SAT keeps the identity's 39100223, while the SCSI disk of 2048
    // blocks reports its last address, 2047.
    const Case cases[] = {
        {"SATA disk behind a SCSI layer answers SAT", "bus = SCS\nkind = sat\nhardware_ids = SCSI\\DiskATA\n" + kIntel,
         "", dt::ScsiSat, "INTEL SSDSA2CW120G3", "CVPR109301UZ120LGN", "4PC10302", "SsecMID", 2048},
        {"SMART on whatever word 82 says", "bus = SCS\nkind = sat\nidentify_words = 82:0\n" + kSt, "", dt::ScsiSat,
         "ST320410A", "5FB3QF34", "3.39", "SseAPI", 2048},
        {"without partition length the identity count stays", "bus = SCS\nkind = sat\nno_length = 1\n" + kSt, "",
         dt::ScsiSat, "ST320410A", "5FB3QF34", "3.39", "SseAPMI", 39100223},
        {"SAT gives no identity: ATA pass-through", "bus = SCS\nkind = sat\nsilent_identify = sat12\n" + kSt, "",
         dt::AtaPassThrough, "ST320410A", "5FB3QF34", "3.39", "SseAPMI", 2048},
        {"miniport only", "bus = SCS\nkind = bridge-none\nata_paths = miniport\n" + kSt, "", dt::Miniport, "ST320410A",
         "5FB3QF34", "3.39", "SseAPM", 2048},
        {"SMART READ DATA fails: demoted, identity strings stay", "bus = SCS\nkind = sat\nata_fail = B0:D0\n" + kSt, "",
         dt::NotIdentified, "ST320410A", "5FB3QF34", "3.39", "", 2048},
        {"SMART ENABLE fails: demoted", "bus = SCS\nkind = sat\nata_fail = B0:D8\n" + kSt, "", dt::NotIdentified,
         "ST320410A", "5FB3QF34", "3.39", "", 2048},
        {"demoted SSD keeps its SSD flag", "bus = SCS\nkind = sat\nata_fail = B0:D0\n" + kIntel, "", dt::NotIdentified,
         "INTEL SSDSA2CW120G3", "CVPR109301UZ120LGN", "4PC10302", "D", 2048},
        {"SAS disk under a SAS controller", "bus = SCS\nkind = scsi\n" + kSas, "", dt::TrueScsi, "SEAGULL SIM SAS DISK",
         "SIM0001", "0001", "SX", 2048},
        {"SCSI disk that also gets the ATA attempt", "bus = SCS\nkind = scsi\n", "", dt::TrueScsi,
         "SEAGULL SIM SAS DISK", "SIM0001", "0001", "SX", 2048},
        {"INQUIRY version 0, no ATA attempt", "bus = SCS\nkind = scsi\ninquiry_version = 0\n" + kSas, "",
         dt::ScsiInquiryOnly, "SEAGULL SIM SAS DISK", "SIM0001", "0001", "", 2048},
        {"INQUIRY version 0 after a failed ATA attempt", "bus = SCS\nkind = scsi\ninquiry_version = 0\n", "",
         dt::NotIdentified, "SEAGULL SIM SAS DISK", "SIM0001", "0001", "", 2048},
        {"version descriptor 0x0077", "bus = SCS\nkind = scsi\nversion_descriptor = 0x0077\n" + kSas, "",
         dt::ScsiInquiryOnly, "SEAGULL SIM SAS DISK", "SIM0001", "0001", "", 2048},
        {"4096-byte blocks without partition length",
         "bus = SCS\nkind = scsi\nsector_size = 4096\nno_length = 1\n" + kSas, "", dt::TrueScsi, "SEAGULL SIM SAS DISK",
         "SIM0001", "0001", "SX", 2047, 4096},
        {"INQUIRY fails", "bus = SCS\nkind = timeout\n", "", dt::NotIdentified, "Platform Name", "", "", "", 0},
    };
    for (const auto& c : cases) Check(c);
}

// The capacity reply holds two big-endian numbers, and these values reveal a mistake in reading
// them: 0x1FFFF with its bytes reversed would be 0xFFFF0100, and it cannot be confused with the
// block length of 0x1000.
TEST(EngineIdentify, ScsiReadCapacityLastAddressAndBlockLength) {
    // 0x20000 blocks of 4096 bytes: the last address 0x1FFFF is the LBA.
    test::SimDiskSet set(
        "[d]\npath = sim:d\nbus = SCS\nkind = scsi\nsectors = 131072\nsector_size = 4096\n"
        "no_length = 1\n" +
        kSas);
    const DiskRef d = set.Disk("sim:d");
    EXPECT_EQ(d->LBA(), 0x1FFFF);
    EXPECT_EQ(d->SectorSize(), 4096);
}

// A bus that the other engines do not handle ends in the generic engine, which sends no
// identification: the name and the size are the platform's, and the flags stay empty.
TEST(EngineIdentify, GenericEngine) {
    Check({"any other bus", "bus = NVM\nkind = generic\n", "", dt::NotIdentified, "Platform Name", "", "", "", 2048});
}

// The USB text follows from the bus alone, while the SAS text needs the controller key. kSas has
// to stay at the end of the string, so that its key falls in section [s] and not in [u].
TEST(EngineIdentify, ControllerText) {
    test::SimDiskSet set(
        "[u]\npath = sim:u\nbus = USB\nkind = bridge-none\n"
        "[s]\npath = sim:s\nbus = SCS\nkind = scsi\n" +
        kSas);
    EXPECT_EQ(set.Disk("sim:u")->ControllerType(), "USB Bus");
    EXPECT_EQ(set.Disk("sim:s")->ControllerType(), "SAS Controller");
}

}  // namespace
}  // namespace kv
