/*
 * Turns a simulator's request log into the time the line itself needs, and runs the CLI against a
 * simulator of its own. A caller first starts a Simulator. It then runs runTool with the
 * simulator's folder as home and sim.link() as the port. It reads sim.log() afterwards and passes
 * it to floorFromLog to get a Floor to divide the measured time by. The Simulator must outlive the
 * tool run, since its destructor terminates the simulator process and its folder goes with it.
 */
#pragma once

// The line's floor of a download, read from the simulator's log, and one run of
// `corvatex-audit-cli download` against a simulator of its own: shared by the download
// benchmarks.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace DownloadBench {

// Milliseconds per byte at 4800 baud with ten bit times to a byte: 10 000 / 4800 ≈ 2.083 ms.
constexpr double byteMs = 10.0 * 1000.0 / 4800.0;
// Added to a request whose first byte is 7E; every other request gets lockLatencyMs, 40 ms.
constexpr double keypadLatencyMs = 15.0;
constexpr double lockLatencyMs = 15.0 + 25.0;
constexpr double silenceMs = 40.0;
// In full-window mode an answer shorter than readChunk costs this whole first window plus one
// silence.
constexpr double firstWindowMs = 800.0;
constexpr int readChunk = 128;

// exchanges counts answered requests and unanswered counts NOANS ones. defaultMs and fullWindowMs
// hold the floor in the default read mode and with every window waited out.
struct Floor
{
    int exchanges = 0;
    int unanswered = 0;
    double defaultMs = 0;
    double fullWindowMs = 0;
};

inline int byteCount(const QByteArray& hex)
{
    // Counts space-separated bytes, so "7E 01 02" gives 2 spaces + 1 = 3, and a blank remainder
    // gives 0 rather than 1.
    return hex.trimmed().isEmpty() ? 0 : hex.trimmed().count(' ') + 1;
}

// From the simulator's log: every REQ followed by its ANS (or NOANS).
inline Floor floorFromLog(const QByteArray& log)
{
    Floor floor;
    // -1 means no request is pending. An ANS or NOANS only counts after a REQ of at least one
    // byte, and resetting to -1 keeps a second answer from counting twice.
    int request = -1;
    double latency = 0;
    for (const QByteArray& line : log.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() < 2)
            continue;
        const QByteArray tag = parts.at(1);
        // The bytes are what follows the first occurrence of the tag in the raw line.
        const QByteArray hex = line.mid(line.indexOf(tag) + tag.size());
        if (tag == "REQ") {
            request = byteCount(hex);
            latency = parts.size() > 2 && parts.at(2) == "7E" ? keypadLatencyMs : lockLatencyMs;
        } else if (tag == "ANS" && request > 0) {
            const int answer = byteCount(hex);
            // Worked case: a 5-byte request answered with 20 bytes takes 25 × 2.083 + 40 ≈ 92.1
            // ms, so defaultMs grows by about 132.1 ms.
            const double arrival = (request + answer) * byteMs + latency;
            floor.defaultMs += arrival + silenceMs;
            if (answer < readChunk) {
                floor.fullWindowMs += firstWindowMs + silenceMs;
            } else {
                // For a 200-byte answer to a 5-byte lock request, rest is 72 × 2.083 = 150 ms and
                // chunkAt is 133 × 2.083 + 40 ≈ 317.1 ms. The ceiling of 150 / 40 is 4, plus one
                // makes 5 silences of 40 ms, so about 517.1 ms is added.
                const double rest = (answer - readChunk) * byteMs;
                const double chunkAt = (request + readChunk) * byteMs + latency;
                floor.fullWindowMs += chunkAt + (std::ceil(rest / silenceMs) + 1) * silenceMs;
            }
            ++floor.exchanges;
            request = -1;
        } else if (tag == "NOANS" && request > 0) {
            // An unanswered request costs the first window in both modes, with no silence added.
            floor.defaultMs += firstWindowMs;
            floor.fullWindowMs += firstWindowMs;
            ++floor.unanswered;
            request = -1;
        }
    }
    return floor;
}

// A keypad simulator with a request log, on a pseudo-terminal in its own folder.
class Simulator
{
public:
    // Fails when the temporary folder could not be made. Otherwise it starts the simulator in
    // keypad mode with its link and log inside that folder, plus the caller's arguments. It waits
    // up to 10 s for a first output line that must begin with "READY ". Stopping early when the
    // process exits keeps a crashed simulator from costing the full 10 s.
    bool start(const QString& devsim, const QStringList& arguments)
    {
        if (!m_dir.isValid())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(devsim, QStringList{QStringLiteral("keypad"), QStringLiteral("--link"),
                                            link(), QStringLiteral("--log"), logPath()} +
                                    arguments);
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        if (!out.startsWith("READY ")) {
            std::fprintf(stderr, "the simulator did not start\n");
            return false;
        }
        return true;
    }
    // Terminates the process and waits up to 5 s before the member destructors run, so the process
    // is stopped before the temporary folder is removed.
    ~Simulator()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString link() const { return m_dir.filePath(QStringLiteral("keypad")); }
    QString logPath() const { return m_dir.filePath(QStringLiteral("keypad.log")); }
    QString folder() const { return m_dir.path(); }
    // The log from byte offset on (what one run added).
    QByteArray log(qint64 offset = 0) const
    {
        QFile file(logPath());
        // An unreadable log yields an empty array, which floorFromLog turns into a Floor with zero
        // exchanges.
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        file.seek(offset);
        return file.readAll();
    }
    // The log's current size, to pass later as the offset to log() so that only what one run added
    // is read.
    qint64 logSize() const { return QFileInfo(logPath()).size(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// One run of the tool with settings of its own (the text of its Settings.ini); the time is
// the whole run, start-up and file writing included.
struct ToolRun
{
    bool ok = false;
    double ms = 0;
    QByteArray output;
    QByteArray errors;
};

// Writes settingsText as Settings.ini under home/data and points XDG_DATA_HOME there for the child
// only. It then times the tool from start to exit with no timeout. When the settings file cannot
// be written, the returned run has ok false and ms 0.
inline ToolRun runTool(const QString& cli, const QString& home, const QByteArray& settingsText,
                       const QStringList& arguments)
{
    ToolRun run;
    const QString data = home + QStringLiteral("/data");
    QDir().mkpath(data + QStringLiteral("/Quellmark/CorvatexAudit"));
    QFile settings(data + QStringLiteral("/Quellmark/CorvatexAudit/Settings.ini"));
    if (!settings.open(QIODevice::WriteOnly))
        return run;
    settings.write(settingsText);
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QProcess tool;
    tool.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    tool.start(cli, arguments);
    const bool finished = tool.waitForFinished(-1);
    run.ms = timer.nsecsElapsed() / 1e6;
    run.output = tool.readAllStandardOutput();
    run.errors = tool.readAllStandardError();
    // Success needs all three: the process finished, exited normally, and returned exit code 0.
    run.ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "the tool failed: %s\n", run.errors.constData());
    return run;
}

} // namespace DownloadBench
