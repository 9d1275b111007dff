// kelvora-cli scan: a surface test in the terminal, with a live view, a
// summary, Ctrl+C as the stop button, and the test report on request.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/Terminal.h"
#include "platform/Device.h"
#include "reports/TestReport.h"
#include "tasks/BlockKinds.h"
#include "tasks/SurfaceMath.h"
#include "tasks/THeadlessSurfaceView.h"
#include "tasks/THeadlessTaskList.h"
#include "tasks/TMyThread.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TaskCreation.h"

namespace kv::cli {

namespace {

std::atomic<bool> gInterrupted{false};
// The first Ctrl+C asks the test to stop between blocks; a second one ends the
// program at once, even while a slow command is still outstanding.
extern "C" void OnInterrupt(int) {
    if (gInterrupted.exchange(true)) std::_Exit(128 + SIGINT);
}

// How long a stop waits for the drive to answer the command it holds. A drive
// that has stopped answering keeps it until the system's own time-out and
// resets give up, which can take minutes; the test ends without it.
constexpr auto kStopWait = std::chrono::milliseconds(1500);

std::mutex gOut;  // the progress line and the log lines share the terminal

// The test window in the terminal: log lines as they come, above the progress
// line, up to a bound; past it lines are only counted (and go to the report
// file, when there is one), so a failing disk neither floods the terminal nor
// slows the test with a write per block.
class TerminalView final : public THeadlessSurfaceView {
public:
    void AddLogLine(const std::string& line) override {
        THeadlessSurfaceView::AddLogLine(line);
        Print(line);
    }
    void ReportTaskStatus(const TTaskStatus& st) override {
        THeadlessSurfaceView::ReportTaskStatus(st);
        Print(st.Status.Msgs[4]);
    }
    void PutDevInfo(const PARAM& p) override {
        THeadlessSurfaceView::PutDevInfo(p);
        Print("Test : " + p.wo);
    }
    // Log lines printed (the notice of the bound not counted), and those that came after the bound.
    uint64_t LinesShown() const { return std::min<uint64_t>(fSeen.load(), kLogTailLines); }
    uint64_t LinesNotShown() const { return fSeen.load() - LinesShown(); }

private:
    void Print(const std::string& line) {
        const uint64_t seen = fSeen.fetch_add(1);
        if (seen > kLogTailLines) return;
        std::lock_guard lock(gOut);
        if (StdoutIsTerminal()) std::cout << "\r\033[K";  // over the progress line
        if (seen == kLogTailLines)
            std::cout << "(further log lines are counted, not shown)\n" << std::flush;
        else
            std::cout << line << "\n" << std::flush;
    }
    std::atomic<uint64_t> fSeen{0};
};

// The live progress line; a pipe or a file gets only the final one, which shows
// the speed of the whole test.
void ShowProgress(const TUpdParams& u, int64_t speed, const std::string& status, bool final = false) {
    const bool terminal = StdoutIsTerminal();
    if (!terminal && !final) return;
    const auto pct = static_cast<int>(u.lCntPercnt);
    std::string bar(30, '.');
    for (int k = 0; k < pct * 30 / 100; ++k) bar[static_cast<size_t>(k)] = '#';
    std::lock_guard lock(gOut);
    if (terminal) std::cout << "\r\033[K";
    std::cout << "[" << bar << "] " << pct << "%  LBA " << u.lCurLBA << "  " << speed << " KB/s ";
    const TTimeClassCounts classes = u.Classes();
    for (size_t k = 0; k < classes.size(); ++k)
        std::cout << " " << TimeClassShortLabel(static_cast<int>(k)) << ":" << classes[k];
    std::cout << " Bads:" << u.tBad << "  " << status << std::flush;
}

// The summary's counters under the legend's own labels: the time classes, then the bad blocks.
void ShowTotals(const TTimeClassCounts& classes, int64_t bad) {
    for (size_t k = 0; k < classes.size(); ++k) std::cout << "  " << kBlockKinds[k].label << " " << classes[k] << "\n";
    std::cout << "  " << kBlockKinds.back().label << " " << bad << "\n";
}

int64_t UpdateSpeed(const TUpdParams& u, int64_t sectorSize) {
    return u.UpdSpeed && u.offTime > 0 ? KilobytesPerSecond(u.lLBAOff, u.offTime, sectorSize) : 0;
}

bool ParseNumber(const std::string& s, int64_t& v) {
    try {
        size_t used = 0;
        v = std::stoll(s, &used);
        return used == s.size() && v >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

int RunScan(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    std::string dev, modeName, report, eraseConfirm;
    int64_t start = 0, count = -1, block = 256;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const bool hasValue = k + 1 < args.size();
        int64_t* number = a == "--start" ? &start : a == "--count" ? &count : a == "--block" ? &block : nullptr;
        if (number && hasValue) {
            if (!ParseNumber(args[++k], *number)) {
                std::cerr << "scan: " << a << " needs a non-negative number\n";
                return 2;
            }
        } else if (a == "--mode" && hasValue) {
            modeName = args[++k];
        } else if (a == "--report" && hasValue) {
            report = args[++k];
        } else if (a == "--yes-erase-all-data-on" && hasValue) {
            eraseConfirm = args[++k];
        } else if (dev.empty() && !a.empty() && a[0] != '-') {
            dev = a;
        } else {
            std::cerr << "scan: unexpected argument " << a << "\n";
            return 2;
        }
    }
    static const std::vector<std::string> kModes = {"verify", "read", "butterfly", "erase"};
    int mode = -1;
    for (size_t m = 0; m < kModes.size(); ++m)
        if (modeName == kModes[m]) mode = static_cast<int>(m);
    if (dev.empty() || mode < 0) {
        std::cerr << "usage: kelvora-cli scan DEV --mode verify|read|butterfly|erase [--start LBA] [--count N] "
                     "[--block N] [--report FILE] [--yes-erase-all-data-on DEV]\n";
        return 2;
    }
    if (mode == 3 && eraseConfirm != dev) {
        std::cerr << "scan: an erase overwrites every sector of the range on " << dev
                  << "; confirm with --yes-erase-all-data-on " << dev << "\n";
        return 2;
    }

    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "scan", dev);
    if (!found.disk) return 1;
    const DiskRef disk = found.disk;
    const int64_t size = disk->LBA();
    if (size <= 0) {
        // Without a size nothing tells where the disk ends: a read there would be reported as bad blocks.
        std::cerr << "scan: the size of " << dev << " is unknown\n";
        return 1;
    }
    // Checked one number at a time, so no sum of what the user typed can overflow.
    if (start >= size) {
        std::cerr << "scan: --start " << start << " lies past the end of the disk (" << size << " LBAs, last LBA "
                  << size - 1 << ")\n";
        return 2;
    }
    if (count < 0) count = size - start;
    if (count == 0 || count > size - start) {
        std::cerr << "scan: --count " << count << " from LBA " << start << " does not fit on the disk (" << size
                  << " LBAs: 1 to " << size - start << " sectors from there)\n";
        return 2;
    }
    if (block == 0) {
        std::cerr << "scan: --block must be at least 1\n";
        return 2;
    }
    block = std::min(block, count);
    if (block > kMaxBlockBytes / std::max<int64_t>(disk->SectorSize(), 1)) {
        std::cerr << "scan: a block of " << block << " sectors is larger than one command can carry\n";
        return 2;
    }

    // The report file takes every log line as the test runs; opened first, so a
    // path that cannot be written stops the scan before it starts. Closed once:
    // lines of a worker still held by the drive after that are dropped.
    reports::TTestReportStream reportStream;
    if (!report.empty() && !reportStream.Open(report, reports::MakeTestReportHead(*disk))) {
        std::cerr << "scan: cannot write " << report << "\n";
        return 1;
    }
    std::mutex reportMutex;
    bool reportClosed = report.empty();
    const auto addReportLine = [&](const std::string& line) {
        std::lock_guard lock(reportMutex);
        if (!reportClosed) reportStream.AddLine(line);
    };
    const auto closeReport = [&](const std::string& lastLine) {
        std::lock_guard lock(reportMutex);
        if (reportClosed) return true;
        reportClosed = true;
        if (!lastLine.empty()) reportStream.AddLine(lastLine);
        return reportStream.Close();
    };

    // The manager holds only the disk under test: a pass of the scheduler is one turn.
    TTaskManager manager;
    std::shared_ptr<TerminalView> view;
    manager.SetSurfaceViewFactory([&](TTestTaskItem&) {
        view = std::make_shared<TerminalView>();
        if (!report.empty()) view->SetLogSink(addReportLine);
        return view;
    });
    THeadlessTaskList list;
    TTaskUpdater updater(&list, manager, [](const std::string& text, const std::string& title) {
        std::cerr << title << ": " << text << "\n";
    });
    manager.SetupTaskQueue(1);
    if (!AddSurfaceTestTask(disk, 0, mode, start, count, block, &updater)) {
        std::cerr << "Error Starting Surface Test\n";
        return 1;
    }
    TTestTaskItem* task = manager.GetItem(manager.Count() - 1);

    const auto previous = std::signal(SIGINT, OnInterrupt);
    const auto began = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> stopSent;
    // The worker's end wakes the wait; the progress line is redrawn in between.
    while (!task->WorkThread()->WaitEnded(std::chrono::milliseconds(200))) {
        const auto now = std::chrono::steady_clock::now();
        if (gInterrupted && !stopSent) {
            view->PressStop();  // the stop button: the worker ends between blocks
            stopSent = now;
        }
        if (stopSent && now - *stopSent > kStopWait) {
            TUpdParams u = view->LastUpdate();
            // Bad blocks reach the task list at once, the counters only at the next window update.
            u.tBad = std::max<int64_t>(u.tBad, std::atoll(list.Rows()[0].sub[kSubBads].c_str()));
            const std::string line =
                "Stopped at " + std::to_string(static_cast<int>(u.lCntPercnt)) +
                "%: the drive has not answered its command for " +
                std::to_string(static_cast<int>(std::chrono::duration<double>(now - *stopSent).count())) +
                " s; the test ends without it";
            ShowProgress(u, 0, kTextStopped, true);
            std::cout << "\n\n" << line << "\n";
            ShowTotals(u.Classes(), u.tBad);
            if (!report.empty()) {
                if (!closeReport(line)) {
                    std::cerr << "scan: cannot write " << report << "\n";
                    std::cout.flush();
                    std::_Exit(1);
                }
                std::cout << "Report written to " << report << "\n";
            }
            std::cout.flush();
            // Not returning: the worker, held in the system by its command, could not be joined.
            std::_Exit(u.tBad > 0 ? 6 : 5);
        }
        ShowProgress(view->LastUpdate(), UpdateSpeed(view->LastUpdate(), disk->SectorSize()),
                     list.Rows()[0].sub[kSubStatus]);
    }
    task->WaitForThreads();  // the map drawer ends once it has drawn every block
    std::signal(SIGINT, previous);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const TSurfaceResult& result = static_cast<TMyThread*>(task->WorkThread())->Result();
    ShowProgress(view->LastUpdate(), KilobytesPerSecond(result.lbasDone, result.commandMicros, disk->SectorSize()),
                 list.Rows()[0].sub[kSubStatus], true);
    std::cout << "\n\n"
              << (result.completed
                      ? std::string("Completed")
                      : "Stopped at " + std::to_string(static_cast<int>(view->LastUpdate().lCntPercnt)) + "%")
              << ": " << result.blocksDone << " blocks of " << block << " sectors from LBA " << start << " in "
              << seconds << " s\n";
    ShowTotals(result.classes, result.Bad);
    if (result.loopMicros > 0)
        std::cout << "  rate " << static_cast<double>(result.lbasDone) * disk->SectorSize() / result.loopMicros
                  << " MB/s over " << result.loopMicros / 1e6 << " s of testing (" << result.commandMicros / 1e6
                  << " s in commands)\n";
    const uint64_t logLines = view->LogLineCount();
    if (!report.empty()) {
        if (!closeReport("")) {
            // The test ran, but what the user asked to keep of it is lost: a script must see that.
            std::cerr << "scan: cannot write " << report << "\n";
            return 1;
        }
        std::cout << "Report written to " << report << " (" << reportStream.Lines() << " log lines)\n";
    } else if (view->LinesNotShown() > 0) {
        std::cout << "Log: " << logLines << " lines, " << view->LinesShown()
                  << " shown; --report FILE keeps them all\n";
    }
    if (!result.error.empty()) {
        std::cerr << "scan: " << result.error << "\n";
        return 1;
    }
    // A run that did not cover its range never passes for a complete one, with or without bad blocks.
    if (!result.completed) return result.Bad > 0 ? 6 : 5;
    return result.Bad > 0 ? 4 : 0;
}

}  // namespace kv::cli
