// The NVMe structures a drive returns: the input's first byte picks Identify
// Controller, Identify Namespace, the SMART / Health Information log or the
// Device Self-test log; the rest is that structure. Each goes through its
// decoder and what the report and the terminal make of it.
#include "disk/CleanText.h"
#include "disk/NvmeData.h"
#include "fuzz/FuzzSupport.h"
#include "reports/NvmeReport.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t which = data[0] % 4;
    const auto piece = [&](size_t length) { return fuzz::Piece(data + 1, size - 1, 0, length); };
    reports::TNvmeInput in;
    switch (which) {
        case 0: {
            const auto bytes = piece(nvme::kIdentifyBytes);
            in.controller = nvme::ParseControllerIdentity(bytes.data());
            for (const std::string& text : {in.controller.model, in.controller.serial, in.controller.firmware})
                CleanText(text, TextShape::Line);
            break;
        }
        case 1: {
            const auto bytes = piece(nvme::kIdentifyBytes);
            if (const auto ns = nvme::ParseNamespaceIdentity(bytes.data())) {
                fuzz::Expect(ns->sectorBytes != 0);
                in.sectorSize = ns->sectorBytes;
            }
            break;
        }
        case 2: {
            const auto bytes = piece(nvme::kHealthLogBytes);
            in.health = nvme::ParseHealthLog(bytes.data());
            nvme::CriticalWarningNames(in.health.criticalWarning);
            for (const nvme::TCounter& c : {in.health.dataUnitsRead, in.health.powerOnHours, in.health.mediaErrors}) {
                unsigned __int128 value = static_cast<unsigned __int128>(c.high) << 64 | c.low;
                std::string digits;
                do digits.insert(digits.begin(), char('0' + int(value % 10)));
                while ((value /= 10) != 0);
                fuzz::Expect(c.Decimal() == digits);
            }
            reports::NvmeVerdict(in.health);
            break;
        }
        case 3: {
            const auto bytes = piece(nvme::kSelfTestLogBytes);
            const nvme::TSelfTestLog log = nvme::ParseSelfTestLog(bytes.data());
            nvme::SelfTestResultText(log.resultCode);
            return 0;
        }
    }
    reports::ReportDocumentText(reports::BuildNvmeReport(reports::TReportHead{}, in));
    return 0;
}
