/*
 * Sends status texts and drive information on behalf of the owner, reusing one status record whose
 * bad-block count is zeroed on each report.
 */
#include "tasks/TDriveWorker.h"

#include "tasks/WorkerReports.h"

namespace kv {

void TDriveWorker::ReportStatus(const std::string& m0, const std::string& m1, const std::string& m2,
                                const std::string& m3, const std::string& m4, uint8_t s) {
    FStatus.Msgs = {m0, m1, m2, m3, m4};
    FStatus.Status = s;
    FStatus.Bads = 0;
    SendStatus(FOwner, FStatus);
}

void TDriveWorker::PutDevInfo() { SendDevInfo(FOwner); }

}  // namespace kv
