// selftest DEV --short|--extended|--conveyance|--abort: runs one of the
// drive's own SMART self-tests as a task and shows its progress until the
// drive ends it (Ctrl+C is the window's Stop: the drive's test is aborted);
// --abort aborts a self-test the drive runs. The words without "--" are the
// same options.
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

#include "cli/Commands.h"
#include "cli/DiskArgument.h"
#include "cli/Terminal.h"
#include "disk/ResultText.h"
#include "tasks/SelfTestStatus.h"
#include "tasks/THeadlessSmartTestView.h"
#include "tasks/THeadlessTaskList.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTaskThread.h"
#include "tasks/TTaskUpdater.h"
#include "tasks/TTestTaskItem.h"
#include "tasks/TaskCreation.h"

namespace kv::cli {

namespace {

// The support flag the drive reports for each test (none for the abort, which
// any drive with self-tests takes).
struct TestKind {
    const char* word;
    void (*add)(DiskRef, int, TTaskUpdater*);  // null: the abort
    bool (IDisk::*supported)() const;
};

constexpr TestKind kKinds[] = {
    {"short", AddShortSelfTestTask, &IDisk::ShortTestSupport},
    {"extended", AddExtendedSelfTestTask, &IDisk::ExtTestSupport},
    {"conveyance", AddConveyanceSelfTestTask, &IDisk::ConvTestSupport},
    {"abort", nullptr, nullptr},
};

// The self-test window in the terminal: the description, then the status
// with the progress; on a terminal the status line is redrawn in place.
// Called from the worker's thread.
class TerminalSelfTestView final : public THeadlessSmartTestView {
public:
    void SetDescription(const std::string& text) override {
        THeadlessSmartTestView::SetDescription(text);
        Print(text, true);
    }
    void SetGauge(int tenths) override {
        THeadlessSmartTestView::SetGauge(tenths);
        std::lock_guard lock(fOut);
        fGauge = tenths;
    }
    // A status with its progress is redrawn by the next one; a message without (the drive refused) stays.
    void SetTestText(const std::string& text) override {
        THeadlessSmartTestView::SetTestText(text);
        std::string line = text;
        bool progress = false;
        {
            std::lock_guard lock(fOut);
            progress = fGauge >= 0;
            if (progress) line += "  [" + std::to_string(fGauge * 10) + "%]";
            fGauge = -1;
        }
        Print(line, !progress);
    }
    // Ends the status line that is being redrawn.
    void Close() {
        std::lock_guard lock(fOut);
        if (fOpenLine) std::cout << "\n" << std::flush;
        fOpenLine = false;
    }

private:
    void Print(const std::string& line, bool keep) {
        std::lock_guard lock(fOut);
        if (line == fLast) return;
        fLast = line;
        if (fOpenLine) std::cout << "\r\033[K";
        std::cout << line;
        fOpenLine = !keep && StdoutIsTerminal();
        if (!fOpenLine) std::cout << "\n";
        std::cout << std::flush;
    }
    std::mutex fOut;
    std::string fLast;
    int fGauge = -1;
    bool fOpenLine = false;
};

int RunAbort(IDisk& disk, const std::string& dev) {
    if (const uint32_t rc = disk.SMARTTest(kSelfTestAbort)) {
        std::cerr << "selftest: self-test abort failed on " << dev << ": " << ResultText(disk, rc) << "\n";
        return 1;
    }
    std::cout << "self-test abort: done\n";
    return 0;
}

// 0 completed without error, 4 the drive found a failure, 5 aborted or interrupted.
int ExitCodeOf(TSelfTestOutcome outcome) {
    switch (outcome) {
        case TSelfTestOutcome::Passed: return 0;
        case TSelfTestOutcome::Aborted: return 5;
        default: return 4;
    }
}

}  // namespace

int RunSelfTest(std::vector<std::string> args, const SessionOptions& sessionOptions) {
    std::string dev;
    const TestKind* kind = nullptr;
    for (const auto& a : args) {
        const std::string word = a.rfind("--", 0) == 0 ? a.substr(2) : a;
        const TestKind* named = nullptr;
        for (const auto& k : kKinds)
            if (word == k.word) named = &k;
        if (named && !kind) {
            kind = named;
        } else if (!named && dev.empty() && a.rfind("-", 0) != 0) {
            dev = a;
        } else {
            std::cerr << "selftest: unexpected argument " << a << "\n";
            return 2;
        }
    }
    if (dev.empty() || !kind) {
        std::cerr << "usage: kelvora-cli selftest DEV --short|--extended|--conveyance|--abort\n";
        return 2;
    }
    Session session;
    const FoundDisk found = StartAndFind(session, sessionOptions, "selftest", dev);
    if (!found.disk) return 1;
    const IDisk& disk = *found.disk;
    // As the desktop program greys the button: a test the drive does not offer is not sent.
    const bool anyTest = disk.ShortTestSupport() || disk.ExtTestSupport() || disk.ConvTestSupport();
    if (kind->supported ? !(disk.*kind->supported)() : !anyTest) {
        if (kind->add) std::cout << kTextCannotStart << "\n";
        const std::string what = kind->add ? std::string(kind->word) + " self-test" : "self-tests";
        std::cerr << "selftest: " << dev << " reports no " << what << "; nothing was sent\n";
        return 1;
    }
    if (!kind->add) return RunAbort(*found.disk, dev);

    TTaskManager manager;
    auto view = std::make_shared<TerminalSelfTestView>();
    manager.SetSmartTestViewFactory([&](TTestTaskItem&) { return view; });
    THeadlessTaskList list;
    TTaskUpdater updater(&list, manager, [](const std::string& text, const std::string& title) {
        std::cerr << title << ": " << text << "\n";
    });
    manager.SetupTaskQueue(DiskList.Count());
    kind->add(found.disk, found.index, &updater);
    TTestTaskItem* task = manager.GetItem(0);
    if (!task) {
        std::cerr << "selftest: the task could not be added\n";
        return 1;
    }

    {
        const InterruptCatcher ctrlC;
        while (!task->WorkThread()->Ended()) {
            if (ctrlC.Interrupted()) view->PressStop();  // the window's Stop: the worker aborts the drive's test
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    view->Close();

    const std::string status = list.Rows().at(0).sub[kSubStatus];
    std::cout << status << "\n";
    if (status != kTextFinished) {
        std::cerr << "selftest: the " << kind->word << " self-test did not run on " << dev << "\n";
        return 1;
    }
    const auto state = ReadSelfTestState(*found.disk);
    if (!state) {
        std::cerr << "selftest: the self-test status could not be read: "
                  << ResultText(disk, found.disk->LastResult().Code()) << "\n";
        return 1;
    }
    return ExitCodeOf(state->outcome);
}

}  // namespace kv::cli
