// A download on a line that cuts one lock answer in a thousand, beside the clean download of the
// same lock in the same run: once with a lock that keeps its read pointer for the cut answer,
// once with one that moves it. Through `corvatex-audit-cli download` against the simulator at
// its real pacing. Each faulty download must save exactly the clean one's events. Prints the
// times, the requests the simulator saw and the ratios, and "TABLE" lines for bench/run.sh; sets
// no limits.
//
//   bench_faulty_download [--events N] [--cut-every K]      (default 5600 and 1000)

#include "DownloadBench.h"

#include <QCoreApplication>

#include <cstdio>

using namespace DownloadBench;

namespace {

struct Download
{
    ToolRun run;
    Floor floor;
    QByteArray events; // as the tool lists them
};

Download download(const QString& devsim, const QString& cli, int events, const QStringList& faults)
{
    Download d;
    Simulator sim;
    if (!sim.start(devsim,
                   QStringList{QStringLiteral("--events"), QString::number(events)} + faults))
        return d;
    const QString out = sim.folder() + QStringLiteral("/audit.caud");
    d.run = runTool(cli, sim.folder(), QByteArray("[General]\n"),
                    {QStringLiteral("download"), QStringLiteral("--port"), sim.link(),
                     QStringLiteral("--full"), QStringLiteral("--archive"),
                     sim.folder() + QStringLiteral("/archive.sqlite"), QStringLiteral("-o"), out});
    d.floor = floorFromLog(sim.log());
    if (d.run.ok)
        d.events =
            runTool(cli, sim.folder(), QByteArray("[General]\n"), {QStringLiteral("events"), out})
                .output;
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int events = 5600;
    int cutEvery = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--events"))
            events = qBound(10, args.at(i + 1).toInt(), 5600);
        else if (args.at(i) == QLatin1String("--cut-every"))
            cutEvery = qMax(2, args.at(i + 1).toInt());
    }
    const QString cli = QStringLiteral(CORVATEX_CLI_EXECUTABLE);
    const QString devsim = QStringLiteral(CORVATEX_DEVSIM_EXECUTABLE);

    const Download clean = download(devsim, cli, events, {});
    if (!clean.run.ok)
        return 1;
    std::printf("clean download: %d events, %d exchanges: %.1f ms (wire floor %.1f ms, ratio "
                "%.3f)\n",
                events, clean.floor.exchanges, clean.run.ms, clean.floor.defaultMs,
                clean.run.ms / clean.floor.defaultMs);
    std::printf("TABLE\tClean download, %d events (CLI, vs its wire floor)\t%.1f ms\t%.1f "
                "ms\t%.3f\t<= 1.01 x before\n",
                events, clean.run.ms, clean.floor.defaultMs, clean.run.ms / clean.floor.defaultMs);
    int status = 0;
    for (const char* pointer : {"moved", "kept"}) {
        const Download faulty =
            download(devsim, cli, events,
                     {QStringLiteral("--truncate-every"), QString::number(cutEvery),
                      QStringLiteral("--pointer"), QString::fromLatin1(pointer)});
        if (!faulty.run.ok)
            return 1;
        if (faulty.events != clean.events) {
            std::fprintf(stderr, "pointer %s: the download saved other events than the clean one\n",
                         pointer);
            status = 1;
        }
        const int extra = faulty.floor.exchanges + faulty.floor.unanswered - clean.floor.exchanges;
        std::printf("cut answer every %d, pointer %s: %d exchanges (%d more): %.1f ms, %.3f x the "
                    "clean download\n",
                    cutEvery, pointer, faulty.floor.exchanges, extra, faulty.run.ms,
                    faulty.run.ms / clean.run.ms);
        std::printf("TABLE\tDownload, a cut answer every %d, pointer %s (%d requests more; vs the "
                    "clean download)\t%.1f ms\t%.1f ms\t%.3f\t<= 2.2\n",
                    cutEvery, pointer, extra, faulty.run.ms, clean.run.ms,
                    faulty.run.ms / clean.run.ms);
    }
    return status;
}
