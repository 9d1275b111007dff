// The ATA sectors a drive returns: IDENTIFY DEVICE, SMART READ DATA and SMART
// READ THRESHOLDS, as the input's first three 512-byte pieces, through every
// decoder and the identity and SMART reports built from them.
#include "disk/CleanText.h"
#include "disk/SmartSector.h"
#include "disk/engines/IdentitySector.h"
#include "fuzz/FuzzSupport.h"
#include "reports/AttributeNames.h"
#include "reports/IdentityReport.h"
#include "reports/ModelVendor.h"
#include "reports/SmartReport.h"
#include "reports/SsdController.h"

using namespace kv;

// Most results are dropped on purpose: calling the decoders is the test, and a crash or a failed
// Expect is the finding. The order follows the data, since the cleaned model and the SSD flag feed
// the vendor, name and report steps further down.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto id = fuzz::Piece(data, size, 0, identity::kSectorBytes);
    const auto smartData = fuzz::Piece(data, size, 1, smart::kSectorBytes);
    const auto thresholds = fuzz::Piece(data, size, 2, smart::kSectorBytes);

    const identity::IdentityStrings strings = identity::ParseStrings(id.data());
    const identity::IdentityFlags flags = identity::ParseFlags(id.data());
    identity::ParseSelfTests(smartData.data());
    const std::string model = CleanText(strings.model, TextShape::Line);
    // Cleaning must be idempotent: text that has been cleaned once may not change when it is
    // cleaned again.
    fuzz::Expect(CleanText(model, TextShape::Line) == model);

    const size_t count = smart::AttributeCount(smartData.data());
    fuzz::Expect(count <= smart::kRecordCount);
    // Runs over all record slots, not just the first count, so that slots the sector does not
    // count as attributes are decoded too.
    for (size_t i = 0; i < smart::kRecordCount; ++i) {
        const smart::Attribute a = smart::RecordAt(smartData.data(), i);
        a.Raw48();
        a.RecordBytes(11, 5);
        smart::ThresholdAt(thresholds.data(), i);
        // Searching for the record's own id makes the lookup meet ids that occur in the sector,
        // duplicates included.
        smart::FindAttribute(smartData.data(), a.Id());
    }
    smart::SelfTestExecutionOf(smartData.data());

    const std::string vendor = reports::DetectModelVendor(model, flags.ssd);
    const std::string controller = reports::DetectSsdController(smartData.data());
    // Steps through 0, 37, 74, 111, 148, 185 and 222, a sample of the id range that keeps each run
    // short. The counter is an int because a uint8_t would wrap and never reach 256.
    for (int attributeId = 0; attributeId < 256; attributeId += 37)
        reports::AttributeName(static_cast<uint8_t>(attributeId), vendor, controller, flags.ssd);
    reports::SmartTemperature(smartData.data());

    reports::TReportHead head;
    head.model = model;
    head.serial = CleanText(strings.serial, TextShape::Line);
    head.firmware = CleanText(strings.firmware, TextShape::Line);
    // The sector count comes straight from the input, so the capacity text has to cope with
    // whatever value the IDENTIFY words can encode.
    head.LBA = reports::CapacityText(identity::SectorCount(id.data()), 512);
    reports::TSmartInput in;
    in.data = smartData.data();
    in.thresholds = thresholds.data();
    in.model = model;
    in.isSSD = flags.ssd;
    in.LBA = identity::SectorCount(id.data());
    in.flashTablePath = KELVORA_FLASH_TABLE;
    const reports::TReportElement smartReport = reports::BuildSmartReport(head, in);
    // The verdict and the text are both drawn from the finished report tree, so the rendering is
    // exercised on strings and numbers that came from the input.
    reports::SmartVerdict(smartReport);
    reports::ReportDocumentText(smartReport);
    reports::ReportDocumentText(reports::BuildIdentityReport(head, id.data(), "Fuzz Controller"));
    return 0;
}
