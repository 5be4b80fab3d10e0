// A whole audit download through `corvatex-audit-cli download` from the simulator at its real
// pacing, beside the wire floor of the same exchanges read from the simulator's log: request
// and answer bytes at 4800 baud, the device latency and the 40 ms of silence that ends every
// answer. With "LinkWaitFullWindow" = 1 every read waits out its window, so the floor of an
// exchange is the 800 ms first window (or the arrival of 128 bytes) plus its 40 ms windows.
// The time is the tool's whole run, start-up, the 12 requests before the events and file
// writing included, divided by the number of events. Prints figures and
// "TABLE" lines for bench/run.sh; sets no limits.
//
//   bench_cli_download [--events N] [--full-window-events M]

#include "DownloadBench.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using namespace DownloadBench;

struct Run
{
    bool ok = false;
    int events = 0;
    double measuredMs = 0;
    Floor floor;
};

Run download(const QString& cli, const QString& devsim, int events, bool fullWindow)
{
    Run run;
    Simulator sim;
    if (!sim.start(devsim, {QStringLiteral("--events"), QString::number(events + 100)}))
        return run;
    // Settings of their own: the default read mode, or every window waited out.
    const ToolRun tool = runTool(
        cli, sim.folder(),
        fullWindow ? QByteArray("[General]\nLinkWaitFullWindow=1\n") : QByteArray("[General]\n"),
        {QStringLiteral("download"), QStringLiteral("--port"), sim.link(),
         QStringLiteral("--events"), QString::number(events), QStringLiteral("--full"),
         QStringLiteral("--archive"), sim.folder() + QStringLiteral("/archive.sqlite"),
         QStringLiteral("-o"), sim.folder() + QStringLiteral("/out.caud")});
    if (!tool.ok)
        return run;
    run.measuredMs = tool.ms;
    run.floor = floorFromLog(sim.log());
    run.events = events;
    run.ok = run.floor.exchanges > 0;
    return run;
}

void print(const char* name, const Run& run, double floorMs, const char* goal)
{
    const double perEvent = run.measuredMs / run.events;
    const double floor = floorMs / run.events;
    std::printf("%-24s %4d events, %d exchanges (%d unanswered): %9.1f ms, floor %9.1f ms; "
                "%.1f ms/event, floor %.1f ms/event, ratio %.3f\n",
                name, run.events, run.floor.exchanges + run.floor.unanswered, run.floor.unanswered,
                run.measuredMs, floorMs, perEvent, floor, run.measuredMs / floorMs);
    std::printf("TABLE\tDownload per event, %s (%d events, CLI)\t%.1f ms\t%.1f ms\t%.3f\t%s\n",
                name, run.events, perEvent, floor, run.measuredMs / floorMs, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int events = 500;
    int fullEvents = 40;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--events"))
            events = qBound(1, args.at(i + 1).toInt(), 5600);
        else if (args.at(i) == QLatin1String("--full-window-events"))
            fullEvents = qBound(0, args.at(i + 1).toInt(), 5600);
    }
    const QString cli = QStringLiteral(CORVATEX_CLI_EXECUTABLE);
    const QString devsim = QStringLiteral(CORVATEX_DEVSIM_EXECUTABLE);

    const Run early = download(cli, devsim, events, false);
    if (!early.ok)
        return 1;
    print("default read mode", early, early.floor.defaultMs, "<= 1.10");
    if (fullEvents > 0) {
        const Run full = download(cli, devsim, fullEvents, true);
        if (!full.ok)
            return 1;
        print("LinkWaitFullWindow=1", full, full.floor.fullWindowMs, "-");
    }
    return 0;
}
