// Whatever a drive, bridge or controller answers, through the engines: the
// input picks an engine, its sub-kind and controller, then gives every reply
// the device sends (status, sense data, INQUIRY, READ CAPACITY, ATA registers
// and sectors, NVMe completions and data). The disk is identified as
// enumeration does, then asked for what the reports, the self-test and the
// temperature monitor read.
#include "disk/DiskRegistry.h"
#include "disk/Startup.h"
#include "disk/engines/TNVMeDisk.h"
#include "fuzz/FuzzSupport.h"
#include "reports/DriveReports.h"
#include "reports/ReportHead.h"
#include "tasks/TemperatureReadings.h"

using namespace kv;

namespace {

constexpr uint32_t kEngines[] = {engine::Ata,  engine::Usb,  engine::FireWire,
                                 engine::Scsi, engine::Nvme, engine::Generic};

fuzz::ScriptedProvider& Provider() {
    static const auto provider = [] {
        auto p = std::make_shared<fuzz::ScriptedProvider>();
        platform::SetActiveProvider(p);
        RegisterDiskEngines();
        return p;
    }();
    return *provider;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Provider().input = &in;
    const uint32_t code = kEngines[in.ConsumeIntegralInRange<size_t>(0, std::size(kEngines) - 1)];
    const auto subKind = in.ConsumeIntegralInRange<int32_t>(0, 3);
    const auto controller = static_cast<TControllerType>(in.ConsumeIntegralInRange<int>(ctUnknown, ctNVMe));
    const DiskRef disk = EngineRegistry.Find(code)->DiskObjectCreator("fuzz:0", "Fuzz Disk", subKind, controller);
    reports::ReportDocumentText(
        reports::MakeReportRoot(reports::MakeReportHead(*disk), reports::TReportKind::AtaSmart));

    if (disk->DiskType() == dt::NvmeAdmin) {
        reports::ReportDocumentText(reports::ReadNvmeReport(*disk).root);
    } else {
        reports::ReportDocumentText(reports::ReadSmartReport(*disk, "").root);
        reports::ReportDocumentText(reports::ReadIdentityReport(*disk).root);
    }
    ReadTemperatures(*disk);
    // What the SCSI reports read: MODE SENSE (all pages), READ DEFECT DATA, LOG SENSE.
    for (const uint16_t command : {0x3F1A, 0x0D37, 0x004D, 0x024D, 0x0D4D, 0x2F4D}) {
        uint32_t length = in.ConsumeIntegralInRange<uint32_t>(0, 0x1000);
        std::vector<uint8_t> buffer(length);
        disk->ExecuteCommand(command, buffer.data(), length);
        fuzz::Expect(length <= buffer.size());
    }
    return 0;
}
