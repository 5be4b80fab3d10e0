// A repeat download: a lock of 5600 events downloaded in full into an archive, then, after it
// gained 50 events, downloaded again through the archive (three overlapping records, the rest
// completed from the archive). Both through `corvatex-audit-cli download` against the
// simulator at its real pacing, each beside the wire floor of the exchanges it made (from the
// simulator's log). Checks that the repeat download lists the full one's events after the new
// ones, up to the 5600 a download keeps. Prints figures and "TABLE" lines for bench/run.sh; sets
// no limits.
//
//   bench_repeat_download [--events N] [--gain G]      (default 5600 and 50)

#include "DownloadBench.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace DownloadBench;

namespace {

// The events of an audit as the tool lists them, without the "#" column, newest first.
QStringList eventRows(const QByteArray& csv)
{
    QStringList rows = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!rows.isEmpty())
        rows.removeFirst(); // the header
    for (QString& row : rows)
        row = row.mid(row.indexOf(QLatin1Char(',')) + 1);
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int events = 5600;
    int gain = 50;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--events"))
            events = qBound(10, args.at(i + 1).toInt(), 5600);
        else if (args.at(i) == QLatin1String("--gain"))
            gain = qBound(1, args.at(i + 1).toInt(), 66);
    }
    const QString cli = QStringLiteral(CORVATEX_CLI_EXECUTABLE);
    const QString devsim = QStringLiteral(CORVATEX_DEVSIM_EXECUTABLE);
    Simulator sim;
    if (!sim.start(devsim, {QStringLiteral("--events"), QString::number(events),
                            QStringLiteral("--gain"), QString::number(gain)}))
        return 1;
    const QString archive = sim.folder() + QStringLiteral("/archive.sqlite");
    auto download = [&](const QString& out, bool full) {
        QStringList arguments{QStringLiteral("download"),
                              QStringLiteral("--port"),
                              sim.link(),
                              QStringLiteral("--archive"),
                              archive,
                              QStringLiteral("-o"),
                              sim.folder() + out};
        if (full)
            arguments << QStringLiteral("--full");
        return runTool(cli, sim.folder(), QByteArray("[General]\n"), arguments);
    };

    const ToolRun full = download(QStringLiteral("/full.caud"), true);
    const qint64 afterFull = sim.logSize();
    if (!full.ok)
        return 1;
    const Floor fullFloor = floorFromLog(sim.log());
    // The lock has gained its events; this one stops at the archive.
    const ToolRun repeat = download(QStringLiteral("/repeat.caud"), false);
    if (!repeat.ok)
        return 1;
    const Floor repeatFloor = floorFromLog(sim.log(afterFull));
    // Past the events it gained, the repeat download lists what the full one saved.
    auto listed = [&](const QString& file) {
        return eventRows(runTool(cli, sim.folder(), QByteArray("[General]\n"),
                                 {QStringLiteral("events"), sim.folder() + file})
                             .output);
    };
    // A download reads at most 5600 events, the repeat one as much as the full one.
    const int kept = std::min(events + gain, 5600);
    const QStringList before = listed(QStringLiteral("/full.caud"));
    const QStringList repeated = listed(QStringLiteral("/repeat.caud"));
    if (before.size() != events || repeated.size() != kept ||
        repeated.mid(gain) != before.mid(0, kept - gain)) {
        std::fprintf(stderr, "the repeat download saved other events than the full download\n");
        return 1;
    }

    std::printf("full download:   %d events, %d exchanges: %9.1f ms, floor %9.1f ms, ratio %.3f\n",
                events, fullFloor.exchanges, full.ms, fullFloor.defaultMs,
                full.ms / fullFloor.defaultMs);
    std::printf("repeat download: %d + %d events, %d exchanges: %9.1f ms, floor %9.1f ms, ratio "
                "%.3f; %.1f x faster than the full download\n",
                gain, kept - gain, repeatFloor.exchanges, repeat.ms, repeatFloor.defaultMs,
                repeat.ms / repeatFloor.defaultMs, full.ms / repeat.ms);
    std::printf(
        "TABLE\tFull download, %d events (CLI, vs its wire floor)\t%.1f ms\t%.1f ms\t%.3f\t-\n",
        events, full.ms, fullFloor.defaultMs, full.ms / fullFloor.defaultMs);
    std::printf("TABLE\tRepeat download, %d events gained (vs its wire floor)\t%.1f ms\t%.1f "
                "ms\t%.3f\t<= 1.10\n",
                gain, repeat.ms, repeatFloor.defaultMs, repeat.ms / repeatFloor.defaultMs);
    std::printf("TABLE\tRepeat download (vs the full download)\t%.1f ms\t%.1f ms\t%.4f\t<= 0.02 "
                "(50 x faster)\n",
                repeat.ms, full.ms, repeat.ms / full.ms);
    return 0;
}
