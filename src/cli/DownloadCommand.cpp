/*
 * Runs the download command. It checks the output path and --events, opens the archive, runs the
 * audit download worker on the chosen bridge, then decodes, saves and archives the audit. Unless
 * --full is given, an open archive gives the worker a lookup so the lock is asked only for events
 * the archive lacks. The keypad wait is bounded by --wait until the first determinate progress,
 * and Ctrl-C stops the worker. A failed download returns DeviceFailure; after a success the exit
 * code is that of writing the file, while archive errors are only printed.
 */
#include "cli/DownloadCommand.h"

#include "archive/Archive.h"
#include "archive/RepeatLookup.h"

#include "audit/AuditDecoding.h"
#include "audit/Settings.h"
#include "cli/TextOutput.h"
#include "link/KeypadExchange.h"
#include "workers/DownloadAuditWorker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <memory>

namespace {
const QString eventsOption = QStringLiteral("events");
const QString outputOption = QStringLiteral("output");
const QString archiveOption = QStringLiteral("archive");
const QString fullOption = QStringLiteral("full");
// Without a count the whole log is fetched: a shell user asking for an audit wants all of it.
constexpr int defaultEventCount = 0;
} // namespace

// true: a download needs --port, since there is no default keypad bridge.
DownloadCommand::DownloadCommand() : DeviceCommand(Partner::Keypad, true)
{
    name = QStringLiteral("download");
    description = QStringLiteral("Download a lock's audit through the keypad into an audit file.");
    options << QCommandLineOption(eventsOption,
                                  QStringLiteral("Number of events to download, 0 = all "
                                                 "(default: all)."),
                                  QStringLiteral("N"))
            << QCommandLineOption({QStringLiteral("o"), outputOption},
                                  QStringLiteral("Audit file to write."),
                                  QStringLiteral("OUT.caud"))
            << QCommandLineOption(archiveOption,
                                  QStringLiteral("The archive: an SQLite file or a "
                                                 "postgresql://user@host:port/database address "
                                                 "(default: the \"ArchiveUrl\" setting, else "
                                                 "archive.sqlite beside the settings file)."),
                                  QStringLiteral("PATH|URL"))
            << QCommandLineOption(fullOption,
                                  QStringLiteral("Fetch every event from the lock, even those "
                                                 "the archive has (the audit still goes into "
                                                 "the archive)."));
}

int DownloadCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    const QString output = parser.value(outputOption);
    // The output is checked before the device is touched, so an unwritable path fails at once.
    if (const int code = checkOutput(output); code != Success)
        return code;
    int eventCount = defaultEventCount;
    if (parser.isSet(eventsOption)) {
        bool ok = false;
        eventCount = parser.value(eventsOption).toInt(&ok);
        // 0 is valid and asks for all events.
        if (!ok || eventCount < 0) {
            errorStream() << QStringLiteral("--events needs a number from 0\n");
            return UsageError;
        }
    }

    // Every download goes into the archive; without --full it also asks the lock only for what
    // the archive lacks. An archive that cannot be opened is said once and the download is a
    // full one.
    auto archive = std::make_unique<Archive>(parser.value(archiveOption));
    if (!archive->isOpen()) {
        errorStream() << archive->errorString() << '\n';
        // Without an archive no lookup is installed and nothing is imported at the end; the
        // download itself still runs.
        archive.reset();
    }
    // The worker gets pointers into this store's blocks and fills them while doWork() runs.
    auto store = std::make_unique<AuditStore>();
    bool success = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    DownloadAuditWorker worker(
        bridge, deviceIndex, &store->keypadInfoBlock, &store->lockIdentityBlock,
        &store->lockStatusBlock, &store->lockConfigBlock, &store->eventRecordBuffer,
        &store->timeChangeBlock, eventCount, &success, LinkWorker::linkReadMode());
    if (archive && !parser.isSet(fullOption)) {
        // The limit the worker applies to eventCount, so the archive is searched for the same
        // number of events the lock would give.
        const int wanted = DownloadAuditWorker::eventLimitFor(eventCount);
        // The lambda holds archive by reference; it is called only during doWork(), while archive
        // is alive.
        worker.setArchiveLookup([&, wanted](const QString& serial) {
            QString error;
            const ArchivedNewest newest = newestForRepeat(*archive, serial, wanted, &error);
            // Said, and the lock gives everything instead.
            if (!error.isEmpty())
                errorStream() << error << '\n';
            return newest;
        });
    }
    QObject::connect(&worker, &DownloadAuditWorker::SetText,
                     [&](const QString& message, bool) { printer.text(message); });
    // The wait ends when setProgress(true) comes, which is when the keypad answers.
    WaitLimit keypadWait(worker.stopFlag(), waitSeconds());
    QObject::connect(&worker, &DownloadAuditWorker::setProgress, [&](bool set) {
        determinate = set;
        if (set)
            keypadWait.passed(); // the keypad answered
    });
    QObject::connect(&worker, &DownloadAuditWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &DownloadAuditWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });
    QObject::connect(&worker, &DownloadAuditWorker::ErrorInformation,
                     [&](const QString& message) { errorStream() << message << '\n'; });

    watchInterrupt(worker.stopFlag());
    worker.doWork();
    stopWatchingInterrupt();
    if (!success) {
        // A time-out is reported as no answer from the keypad, replacing any critical message.
        if (keypadWait.expired())
            failure = keypadMessageText(KeypadMessage::NoAnswerFromKeypad, "DownloadAuditWorker");
        errorStream() << (failure.isEmpty() ? QStringLiteral("Cancelled") : failure) << '\n';
        return DeviceFailure;
    }

    // Says how many events came from the lock and how many from the archive.
    errorStream() << DownloadAuditWorker::archiveCountsText(worker.eventsFromLock(),
                                                            worker.eventsFromArchive())
                  << '\n';

    // What the main window does once the download dialog is accepted.
    store->auditFromLock = true;
    // The computer's time of the download is kept with the audit.
    store->lockInfo.downloadPcTime = QDateTime::currentDateTime();
    // The audit type from the display settings selects how the blocks are decoded.
    decodeLockAudit(*store, DisplaySettings::read().auditType);
    QString label;
    // A file that cannot be written after all (a full disk, its folder gone) does not undo the
    // download: the archive still gets it, and the exit status names the file.
    const int saved = saveShownAudit(*store, output, &label);
    // The archive gets the same label as the saved file, together with worker.readWholeLog().
    if (archive &&
        !archive->importAudit(*store, label, Archive::Download, worker.readWholeLog()).ok)
        errorStream() << archive->errorString() << '\n';
    return saved;
}
