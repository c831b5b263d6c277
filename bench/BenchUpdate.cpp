// The update request of the main form, end to end, against the fake client library with a
// pause in every server round trip: server calls, time per request and its ratio to the floor.
#include "Bench.h"

#include "FakeOci.h"
#include "MainFormSetup.h"
#include "ScriptedOracleServer.h"
#include "StdCtrls.h"
#include "fMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>

int BenchUpdate(const TBenchOptions &Options)
{
    ScriptedOracleServer server;
    TMainFormSetup setup(server);
    if (!setup.FilesWritten()) {
        std::fprintf(stderr, "update: cannot write the bench's files\n");
        return 1;
    }
    const std::unique_ptr<FakeOci::TUse> use = FakeOci::Use(server);
    if (!setup.ShowForms())
        std::fprintf(stderr, "update: the main form was not shown\n");

    // Closes every dialog of the request as soon as its modal loop runs.
    int dialogs = 0;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            ++dialogs;
            modal->close();
        }
    });

    FakeOci::SetCallDelayMs(Options.DelayMs);
    qint64 totalNs = 0;
    int totalCalls = 0;
    int minCalls = INT_MAX, maxCalls = 0;
    bool allPatched = true;
    for (int run = 0; run < Options.Runs; ++run) {
        server.AddTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));  // each request finds the fix still to do
        FakeOci::ResetServerCalls();
        QElapsedTimer clock;
        closer.start();
        clock.start();
        QTest::mouseClick(frmMain->btnBrelan, Qt::LeftButton);
        totalNs += clock.nsecsElapsed();
        closer.stop();
        const int calls = FakeOci::ServerCalls();
        totalCalls += calls;
        minCalls = std::min(minCalls, calls);
        maxCalls = std::max(maxCalls, calls);
        allPatched = allPatched && !server.HasTable(QStringLiteral("BRLN"), QStringLiteral("XXX"));
    }
    FakeOci::SetCallDelayMs(0);
    setup.CloseForms();

    const double calls = double(totalCalls) / Options.Runs;
    const double ms = double(totalNs) / 1e6 / Options.Runs;
    const double floor = calls * Options.DelayMs;
    std::printf("update: %d runs, %d ms per server call\n", Options.Runs, Options.DelayMs);
    std::printf("  server calls per request: %.1f (min %d, max %d)\n", calls, minCalls, maxCalls);
    std::printf("  time per request: %.2f ms\n", ms);
    if (floor > 0)
        std::printf("  ratio to the floor (%.1f ms): %.3f\n", floor, ms / floor);
    std::printf("  dialogs closed per request: %.1f\n", double(dialogs) / Options.Runs);
    if (!allPatched) {
        std::fprintf(stderr, "update: a request did not run the patch\n");
        return 1;
    }
    return 0;
}
