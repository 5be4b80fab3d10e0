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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr double byteMs = 10.0 * 1000.0 / 4800.0;
constexpr double keypadLatencyMs = 15.0;
constexpr double lockLatencyMs = 15.0 + 25.0;
constexpr double silenceMs = 40.0;
constexpr double firstWindowMs = 800.0;
constexpr int readChunk = 128;

struct Floor
{
    int exchanges = 0;
    int unanswered = 0;
    double defaultMs = 0;
    double fullWindowMs = 0;
};

int byteCount(const QByteArray& hex)
{
    return hex.trimmed().isEmpty() ? 0 : hex.trimmed().count(' ') + 1;
}

// From the simulator's log: every REQ followed by its ANS (or NOANS).
Floor floorFromLog(const QByteArray& log)
{
    Floor floor;
    int request = -1;
    double latency = 0;
    for (const QByteArray& line : log.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() < 2)
            continue;
        const QByteArray tag = parts.at(1);
        const QByteArray hex = line.mid(line.indexOf(tag) + tag.size());
        if (tag == "REQ") {
            request = byteCount(hex);
            latency = parts.size() > 2 && parts.at(2) == "7E" ? keypadLatencyMs : lockLatencyMs;
        } else if (tag == "ANS" && request > 0) {
            const int answer = byteCount(hex);
            const double arrival = (request + answer) * byteMs + latency;
            floor.defaultMs += arrival + silenceMs;
            if (answer < readChunk) {
                floor.fullWindowMs += firstWindowMs + silenceMs;
            } else {
                const double rest = (answer - readChunk) * byteMs;
                const double chunkAt = (request + readChunk) * byteMs + latency;
                floor.fullWindowMs += chunkAt + (std::ceil(rest / silenceMs) + 1) * silenceMs;
            }
            ++floor.exchanges;
            request = -1;
        } else if (tag == "NOANS" && request > 0) {
            floor.defaultMs += firstWindowMs;
            floor.fullWindowMs += firstWindowMs;
            ++floor.unanswered;
            request = -1;
        }
    }
    return floor;
}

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
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("keypad"));
    const QString log = dir.filePath(QStringLiteral("keypad.log"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(devsim,
              {QStringLiteral("keypad"), QStringLiteral("--link"), link, QStringLiteral("--log"),
               log, QStringLiteral("--events"), QString::number(events + 100)});
    QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(100);
        out += sim.readAllStandardOutput();
    }
    if (!out.startsWith("READY ")) {
        std::fprintf(stderr, "the simulator did not start\n");
        return run;
    }

    // Settings of their own: the default read mode, or every window waited out.
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/Quellmark/CorvatexAudit"));
    QFile settings(data + QStringLiteral("/Quellmark/CorvatexAudit/Settings.ini"));
    if (!settings.open(QIODevice::WriteOnly))
        return run;
    settings.write(fullWindow ? "[General]\nLinkWaitFullWindow=1\n" : "[General]\n");
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("CORVATEX_PORTS"), link);

    QProcess tool;
    tool.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    tool.start(cli, {QStringLiteral("download"), QStringLiteral("--port"), link,
                     QStringLiteral("--events"), QString::number(events), QStringLiteral("-o"),
                     dir.filePath(QStringLiteral("out.caud"))});
    const bool finished = tool.waitForFinished(-1);
    run.measuredMs = timer.nsecsElapsed() / 1e6;
    sim.terminate();
    sim.waitForFinished(5000);
    if (!finished || tool.exitCode() != 0) {
        std::fprintf(stderr, "the download failed: %s\n", tool.readAllStandardError().constData());
        return run;
    }
    QFile logFile(log);
    if (!logFile.open(QIODevice::ReadOnly))
        return run;
    run.floor = floorFromLog(logFile.readAll());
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
