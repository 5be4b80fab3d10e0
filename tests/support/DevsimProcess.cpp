/*
 * Wraps one simulator process per object: start picks a fresh name, launch builds the command line
 * from it and reads the READY line, and stop ends the process, also from the destructor. The name
 * fixes the link and log paths in the object's temporary folder, so replug, which keeps the name,
 * reuses the same link. deviceIndex and eventRequests read results back through UsbLink's device
 * list and the log file.
 */
#include "support/DevsimProcess.h"

#include "link/UsbLink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

// Counts starts across all objects in the process, so each simulator gets a name no earlier one
// had.
int DevsimProcess::s_counter = 0;

DevsimProcess::DevsimProcess() = default;

DevsimProcess::~DevsimProcess()
{
    stop();
}

QString DevsimProcess::executable()
{
    // CORVATEX_DEVSIM_EXECUTABLE must be defined when this file is compiled.
    return QStringLiteral(CORVATEX_DEVSIM_EXECUTABLE);
}

bool DevsimProcess::start(const QString& device, const QStringList& args, int timeoutMs)
{
    m_name = device + QString::number(++s_counter);
    return launch(device, args, timeoutMs);
}

bool DevsimProcess::replug(const QString& device, const QStringList& args, int timeoutMs)
{
    stop();
    return launch(device, args, timeoutMs);
}

bool DevsimProcess::launch(const QString& device, const QStringList& args, int timeoutMs)
{
    QStringList all{device, QStringLiteral("--link"), linkPath(), QStringLiteral("--log"),
                    logPath()};
    all += args;
    // The simulator's stderr goes to the test's stderr; only stdout is read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(executable(), all);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start ") + executable();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    // Reads stdout until a whole line is in, failing if the process ends or the deadline passes
    // first.
    while (!out.contains('\n')) {
        if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
            m_error =
                QStringLiteral("no READY line from the simulator: ") + QString::fromLocal8Bit(out);
            return false;
        }
        // Never less than 1 ms, so a deadline about to run out still waits briefly instead of
        // passing 0 or a negative timeout.
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    if (!line.startsWith("READY ")) {
        m_error = QStringLiteral("unexpected first line: ") + QString::fromLocal8Bit(line);
        return false;
    }
    // What follows "READY " is kept as the slave path.
    m_slave = QString::fromLocal8Bit(line.mid(6));
    return true;
}

void DevsimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Five seconds for SIGTERM to work, then kill and two more seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QByteArray DevsimProcess::log() const
{
    QFile file(logPath());
    // A missing or unreadable log reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void DevsimProcess::exportPorts(const QStringList& more) const
{
    qputenv("CORVATEX_PORTS",
            (QStringList{linkPath()} + more).join(QDir::listSeparator()).toLocal8Bit());
}

int DevsimProcess::deviceIndex() const
{
    const QStringList names = UsbLink().enumerateDevices();
    for (int i = 0; i < names.size(); ++i) {
        // Names come as "interface - index", so a match must carry the index of its own position.
        if (names.at(i) == QStringLiteral("%1 - %2").arg(interfaceName()).arg(i))
            return i;
    }
    return -1;
}

int DevsimProcess::eventRequests() const
{
    const QByteArray text = log();
    // Sums the two event request prefixes as they appear in the hex log.
    return text.count("REQ 01 06 6D 00 00") + text.count("REQ 01 04 7D EA");
}
