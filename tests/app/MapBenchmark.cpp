// Figures, not a test: a verify against a zero-latency simulated drive with
// the test window's map in view. Reports blocks per second, how often the
// worker found the ring buffer full, how many batches the map drew, how late a
// 10 ms timer on the user interface thread ran, and the peak resident memory.
// A failing drive (every block bad) shows what the log costs: a line a block.
//
//   kv_bench_app_map [sectors (default 4000000)] [block sectors (default 1)] [healthy|fail]
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/BlockMapImage.h"
#include "app/TaskList.h"
#include "app/TestForm.h"
#include "tasks/TGridThread.h"
#include "tasks/TMyThread.h"
#include "tasks/TRingBuffer.h"
#include "tasks/TTaskManager.h"
#include "tasks/TTestTaskItem.h"
#include "tests/app/AppTestSupport.h"

using namespace kv;
using namespace kv::app;
using namespace kv::app::test;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const long long sectors = argc > 1 ? std::atoll(argv[1]) : 4000000;
    const long long blockSectors = argc > 2 ? std::max(1LL, std::atoll(argv[2])) : 1;
    const long long blocks = (sectors + blockSectors - 1) / blockSectors;
    const bool failing = argc > 3 && std::string(argv[3]) == "fail";
    ProgramFolder folder;
    folder.WriteSettings(CurrentVersionSettings());
    std::string drive = "[z]\nname = Zero Latency\nsectors = " + std::to_string(sectors) + "\n";
    if (failing) drive += "bad = 0-" + std::to_string(sectors - 1) + "\n";
    const std::string sim = folder.WriteSim(drive);
    Program program({sim, folder.dir(), {}});
    TfmMain& w = *program.main;
    w.show();
    w.btTestsControl->setProperty("Tag", 0);
    w.btTestsControl->click();
    w.edFirstSector->setText(QStringLiteral("0"));
    w.edSize->setText(QString::number(sectors));
    w.edBlockSize->setText(QString::number(blockSectors));

    // Responsiveness: the largest gap between ticks of a 10 ms timer.
    QElapsedTimer clock;
    qint64 last = 0, worstGap = 0, ticks = 0, late = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed() / 1000;
        if (last) {
            const qint64 gap = now - last;
            worstGap = std::max(worstGap, gap);
            if (gap > 50000) ++late;
        }
        last = now;
        ++ticks;
    });

    w.sSpeedButton1->click();
    TTestTaskItem* task = TaskManager().GetItem(w.TestList->RowTaskIndex(0));
    auto* form = dynamic_cast<TfmTestForm*>(task->TestsForm().get());
    form->show();
    form->TestsControl->setCurrentWidget(form->MapTab);
    clock.start();
    probe.start();
    WaitFor([&] { return RowText(w, 0, 4) == QStringLiteral("Executing") || RowText(w, 0, 4).endsWith('%'); }, 30000);
    QElapsedTimer run;
    run.start();
    WaitFor([&] { return RowText(w, 0, 4) == QStringLiteral("Finished"); }, 600000);
    const double seconds = double(run.nsecsElapsed()) / 1e9;
    WaitFor([&] { return form->Map()->CurrLBA() >= blocks; }, 60000);
    probe.stop();

    auto* worker = dynamic_cast<TMyThread*>(task->WorkThread());
    std::printf("blocks                 %lld (%lld sectors each%s)\n", blocks, blockSectors,
                failing ? ", every one bad" : "");
    std::printf("log lines              %llu\n", static_cast<unsigned long long>(form->LogLineCount()));
    std::printf("test time              %.2f s\n", seconds);
    std::printf("blocks per second      %.0f\n", double(blocks) / seconds);
    std::printf("boxes drawn by the map %lld\n", static_cast<long long>(form->Map()->CurrLBA()));
    std::printf("map batches (calls)    %llu (%.0f boxes per call)\n",
                static_cast<unsigned long long>(task->GridThread()->DrawCalls()),
                double(blocks) / double(std::max<uint64_t>(1, task->GridThread()->DrawCalls())));
    std::printf("ring buffer full       %llu times (worker waits %llu)\n",
                static_cast<unsigned long long>(task->RingBuffer()->OverrunCount()),
                static_cast<unsigned long long>(worker ? worker->RingWaits() : 0));
    std::printf("10 ms timer            %lld ticks, worst gap %.1f ms, %lld gaps over 50 ms\n", ticks,
                double(worstGap) / 1000.0, late);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory   %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
