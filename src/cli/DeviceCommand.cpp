/*
 * Groundwork shared by commands that reach a device through a bridge. perform() parses --port,
 * --wait and --trace, checks that some USB interface exists, opens the trace and then hands a
 * bridge index to the subclass's run(). For the key programmer a non-zero choice is first swapped
 * in as bridge 0. Helpers let run() bound a device wait with a timer thread, turn Ctrl-C into the
 * worker's stop flag through one process-wide pointer, print progress and write the decoded audit
 * file. A failed trace write is reported after run() and turns Success into ExportFailed.
 */
#include "cli/DeviceCommand.h"

#include "workers/DallasKeyWorker.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "cli/TextOutput.h"
#include "link/BridgeBackend.h"
#include "link/LinkTrace.h"
#include "link/UsbLink.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <atomic>
#include <csignal>

namespace {

const QString portOption = QStringLiteral("port");
const QString traceOption = QStringLiteral("trace");
const QString waitOption = QStringLiteral("wait");

// Process-wide so the C signal handler can reach it; while it is null the handler does nothing.
std::atomic_bool* interruptFlag = nullptr;

// Does no more than store into the atomic flag; the worker notices it at its next check.
extern "C" void onInterrupt(int)
{
    if (interruptFlag != nullptr)
        interruptFlag->store(true);
}

// The bridges as the system sees them, with bridge 0 swapped for the chosen one: the
// key programmer is always opened as bridge 0.
class ProgrammerPortBackend : public BridgeBackend
{
public:
    ProgrammerPortBackend(BridgeBackend& inner, int chosen) : m_inner(inner), m_chosen(chosen) {}

    // The count is unchanged, because the wrapper only swaps two entries.
    int deviceCount() override { return m_inner.deviceCount(); }
    QString productDescription(int index) override
    {
        return m_inner.productDescription(map(index));
    }
    int open(int index, quint32& handle) override { return m_inner.open(map(index), handle); }
    // Handles come from the inner backend's open, so calls that take a handle pass through
    // unmapped.
    int close(quint32 handle) override { return m_inner.close(handle); }
    int read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
             bool returnEarly) override
    {
        return m_inner.read(handle, buffer, maxBytes, bytesReturned, returnEarly);
    }
    int write(quint32 handle, const quint8* data, int length, int& bytesWritten) override
    {
        return m_inner.write(handle, data, length, bytesWritten);
    }
    int flush(quint32 handle, bool transmit, bool receive) override
    {
        return m_inner.flush(handle, transmit, receive);
    }
    int setTimeouts(int readMs, int writeMs) override
    {
        return m_inner.setTimeouts(readMs, writeMs);
    }
    int setBaudRate(quint32 handle, qint32 baud) override
    {
        return m_inner.setBaudRate(handle, baud);
    }
    int setLineControl(quint32 handle, quint16 lineControl) override
    {
        return m_inner.setLineControl(handle, lineControl);
    }
    int setFlowControl(quint32 handle, bool dtrActive) override
    {
        return m_inner.setFlowControl(handle, dtrActive);
    }
    QString portPath(int index) override { return m_inner.portPath(map(index)); }
    OpenFailure openFailure(int index) override { return m_inner.openFailure(map(index)); }
    int addPortPath(const QString& path) override
    {
        const int index = m_inner.addPortPath(path);
        // The inner backend answers with its own index, and mapping it gives the index this
        // wrapper's callers use; a negative failure value passes unchanged.
        return index < 0 ? index : map(index);
    }

private:
    // Swaps indices 0 and m_chosen and leaves the rest, so the mapping is its own inverse. With
    // m_chosen 2: 0 gives 2, 2 gives 0, 1 and 3 stay.
    int map(int index) const
    {
        if (index == 0)
            return m_chosen;
        return index == m_chosen ? 0 : index;
    }

    // Not owned; it must outlive the wrapper, which perform() keeps on the stack only for the call
    // to run().
    BridgeBackend& m_inner;
    int m_chosen;
};

} // namespace

// portRequired decides whether a missing --port is a usage error; otherwise the index stays 0.
DeviceCommand::DeviceCommand(Partner partner, bool portRequired)
    : m_partner(partner), m_portRequired(portRequired)
{
    const QString portHelp =
        partner == Partner::Keypad
            ? QStringLiteral("The interface: its number in the list of 'ports' (from 0) or the "
                             "path of its serial port.")
            : QStringLiteral("The interface of the key programmer: its number in the list of "
                             "'ports' (from 0) or the path of its serial port (default 0).");
    options << QCommandLineOption(portOption, portHelp, QStringLiteral("N|PATH"))
            << QCommandLineOption(traceOption,
                                  QStringLiteral("Write every exchange in hex with timestamps "
                                                 "to FILE."),
                                  QStringLiteral("FILE"))
            << QCommandLineOption(waitOption,
                                  QStringLiteral("Give up waiting for the keypad or the key "
                                                 "after SECONDS (default 120, 0 = for ever)."),
                                  QStringLiteral("SECONDS"));
}

int DeviceCommand::perform(const QCommandLineParser& parser)
{
    int index = 0;
    if (parser.isSet(portOption)) {
        const QString value = parser.value(portOption);
        bool isNumber = false;
        // A negative number counts as a number and fails the index < 0 check below, as does a path
        // the backend refuses.
        index = value.toInt(&isNumber);
        // A serial port named by its path takes its place in the interface list: where the
        // system lists it already, or after the others.
        if (!isNumber)
            index = systemBridgeBackend().addPortPath(value);
        if (index < 0) {
            errorStream() << QStringLiteral("Not a port number or path: %1\n").arg(value);
            return UsageError;
        }
    } else if (m_portRequired) {
        errorStream() << QStringLiteral("--port N|PATH is required\n\n") << helpText(parser);
        return UsageError;
    }

    if (parser.isSet(waitOption)) {
        bool ok = false;
        // 0 is accepted and means no limit: WaitLimit starts no thread for it.
        m_waitSeconds = parser.value(waitOption).toInt(&ok);
        if (!ok || m_waitSeconds < 0) {
            errorStream() << QStringLiteral("--wait needs a number of seconds from 0\n");
            return UsageError;
        }
    }

    // Checked before the trace is opened, so no trace is started when there is no interface at
    // all.
    if (UsbLink().enumerateDevices().isEmpty()) {
        errorStream() << QCoreApplication::translate("MainWindow",
                                                     "Unable to find any USB interface")
                      << '\n';
        return DeviceFailure;
    }

    if (parser.isSet(traceOption) && !LinkTrace::openFile(parser.value(traceOption))) {
        errorStream() << QStringLiteral("Cannot write file: %1\n").arg(parser.value(traceOption));
        return UsageError;
    }

    int result = DeviceFailure;
    // The programmer is always opened as bridge 0, so a non-zero choice goes through the wrapper
    // and run() is told 0; the keypad takes the index as given.
    if (m_partner == Partner::Programmer && index != 0) {
        ProgrammerPortBackend remapped(systemBridgeBackend(), index);
        result = run(parser, remapped, 0);
    } else {
        result = run(parser, systemBridgeBackend(), index);
    }
    // The failure is read before the trace is stopped, and the trace is stopped whatever run()
    // returned.
    const bool traceFailed = LinkTrace::writeFailed();
    LinkTrace::stop();
    if (traceFailed) {
        errorStream() << QStringLiteral("Cannot write file: %1\n").arg(parser.value(traceOption));
        // A trace failure only replaces Success; any failure code from run() is kept.
        if (result == Success)
            result = ExportFailed;
    }
    return result;
}

bool DeviceCommand::outputWritable(const QString& path)
{
    // absolutePath() is the containing folder: for out/a.caud, out must be a writable folder, and
    // an existing a.caud must be a writable regular file, so a folder of that name fails.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const bool ok = folder.isDir() && folder.isWritable() &&
                    (!file.exists() || (file.isFile() && file.isWritable()));
    if (!ok)
        errorStream() << QStringLiteral("Cannot write file: %1\n").arg(path);
    return ok;
}

// Zero or fewer seconds start no thread, so expired() stays false and the wait has no bound.
DeviceCommand::WaitLimit::WaitLimit(const StopFlag& stop, int seconds) : m_stop(stop)
{
    if (seconds <= 0)
        return;
    // The thread captures this; copying is deleted and the destructor joins the thread before the
    // members go.
    m_thread = std::thread([this, seconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate makes wait_for return true as soon as passed() clears m_waiting, despite
        // spurious wake-ups; only a full time-out with the wait still open marks expiry and stops
        // the worker.
        if (m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return !m_waiting; }))
            return;
        // m_expired is set before the stop flag, so once the worker has stopped because of it,
        // expired() already reads true.
        m_expired = true;
        m_stop->store(true);
    });
}

DeviceCommand::WaitLimit::~WaitLimit()
{
    // Wakes the thread so the destructor does not wait out the full time; passed() may already
    // have run, and a second call only notifies again.
    passed();
    if (m_thread.joinable())
        m_thread.join();
}

void DeviceCommand::WaitLimit::passed()
{
    {
        // The flag changes under the mutex, so the waiting thread cannot test it and then miss the
        // notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiting = false;
    }
    m_wake.notify_all();
}

void DeviceCommand::watchInterrupt(const StopFlag& stop)
{
    // One flag is watched at a time; a second call replaces the first.
    interruptFlag = stop.get();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

void DeviceCommand::stopWatchingInterrupt()
{
    // Back to default handling, so Ctrl-C outside an operation ends the process as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    interruptFlag = nullptr;
}

void DeviceCommand::ProgressPrinter::text(const QString& message)
{
    // A repeated text prints nothing; a new text resets m_percent so its first percentage prints
    // even if it equals the last one shown.
    if (message == m_text)
        return;
    m_text = message;
    m_percent = -1;
    errorStream() << message << '\n';
    errorStream().flush();
}

void DeviceCommand::ProgressPrinter::percent(int value, bool determinate)
{
    // Indeterminate progress prints nothing; each line repeats the current text, so text T at 42
    // prints "T 42%".
    if (!determinate || value == m_percent)
        return;
    m_percent = value;
    errorStream() << m_text << ' ' << value << "%\n";
    errorStream().flush();
}

int DeviceCommand::saveShownAudit(const AuditStore& store, const QString& output,
                                  QString* savedLabel)
{
    // The date and hour formats of the display settings shape the label, as they would in the
    // window.
    const DisplaySettings settings = DisplaySettings::read();
    QString label;
    const QVector<PanelField> fields =
        informationPanelFields(store, settings.dateFormat, settings.hourFormat);
    // The label is the value of the field named labelDlDate; with none it stays empty, and with
    // several the last one wins.
    for (const PanelField& field : fields) {
        if (field.objectName == QLatin1String("labelDlDate"))
            label = field.value;
    }
    if (savedLabel != nullptr)
        *savedLabel = label;
    AuditFile file;
    // On failure savedLabel has already been set, and the error is printed before ExportFailed is
    // returned.
    if (!file.save(output, store, label)) {
        errorStream() << file.errorString() << '\n';
        return ExportFailed;
    }
    return Success;
}

bool DeviceCommand::runKeyWorker(DallasKeyWorker& worker)
{
    // done becomes true only through ErrorInformation with isDone true; any other ending is a
    // failure.
    bool done = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    // The limit runs from here until the worker first reports determinate progress.
    WaitLimit keyWait(worker.stopFlag(), waitSeconds());
    QString keyState; // the key wait's last text, which its time-out repeats
    QObject::connect(&worker, &LinkWorker::SetText, [&](const QString& message, bool) {
        printer.text(message);
        // After a time-out, later texts are printed but not kept, so the failure names what was
        // being waited for.
        if (!keyWait.expired())
            keyState = message;
    });
    QObject::connect(&worker, &LinkWorker::setProgress, [&](bool set) {
        determinate = set;
        if (set)
            keyWait.passed(); // the first block is under way
    });
    QObject::connect(&worker, &LinkWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &LinkWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });
    QObject::connect(&worker, &LinkWorker::ErrorInformation,
                     [&](const QString& message, bool isDone) {
                         errorStream() << message << '\n';
                         done = isDone;
                     });

    // The handler is installed only around doWork(), which runs on this thread until the worker
    // finishes or stops.
    watchInterrupt(worker.stopFlag());
    worker.doWork();
    stopWatchingInterrupt();
    if (!done) {
        // A time-out repeats the last waiting text, or the worker's waiting text if none came; no
        // time-out and no critical error means an interrupt, shown as Cancelled.
        if (keyWait.expired())
            failure = keyState.isEmpty() ? DallasKeyWorker::waitingText() : keyState;
        errorStream() << (failure.isEmpty() ? QStringLiteral("Cancelled") : failure) << '\n';
    }
    return done;
}

int DeviceCommand::checkOutput(const QString& path)
{
    if (path.isEmpty()) {
        errorStream() << QStringLiteral("-o OUT.caud is required\n");
        return UsageError;
    }
    return outputWritable(path) ? Success : UsageError;
}
