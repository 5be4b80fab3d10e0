#include "DownloadCommand.h"

#include "DownloadAuditWorker.h"
#include "EventDecoding.h"
#include "KeypadExchange.h"
#include "LockInfoDecoding.h"
#include "TextOutput.h"

#include <QCommandLineParser>
#include <QDateTime>

#include <memory>

namespace {
const QString eventsOption = QStringLiteral("events");
const QString outputOption = QStringLiteral("output");
// Without a count the whole log is fetched: a shell user asking for an audit wants all of it.
constexpr int defaultEventCount = 0;
} // namespace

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
                                  QStringLiteral("OUT.caud"));
}

int DownloadCommand::run(const QCommandLineParser& parser, int deviceIndex)
{
    const QString output = parser.value(outputOption);
    if (output.isEmpty()) {
        errorStream() << QStringLiteral("-o OUT.caud is required\n");
        return UsageError;
    }
    if (!outputWritable(output))
        return UsageError;
    int eventCount = defaultEventCount;
    if (parser.isSet(eventsOption)) {
        bool ok = false;
        eventCount = parser.value(eventsOption).toInt(&ok);
        if (!ok || eventCount < 0) {
            errorStream() << QStringLiteral("--events needs a number from 0\n");
            return UsageError;
        }
    }

    auto store = std::make_unique<AuditStore>();
    bool success = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    DownloadAuditWorker worker(deviceIndex, &store->keypadInfoBlock, &store->lockIdentityBlock,
                               &store->lockStatusBlock, &store->lockConfigBlock,
                               &store->eventRecordBuffer, &store->timeChangeBlock, eventCount,
                               &success, linkReadMode());
    QObject::connect(&worker, &DownloadAuditWorker::SetText,
                     [&](const QString& message, bool) { printer.text(message); });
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
        if (keypadWait.expired())
            failure = keypadMessageText(KeypadMessage::NoAnswerFromKeypad, "DownloadAuditWorker");
        errorStream() << (failure.isEmpty() ? QStringLiteral("Cancelled") : failure) << '\n';
        return DeviceFailure;
    }

    // What the main window does once the download dialog is accepted.
    store->auditFromLock = true;
    store->lockInfo.downloadPcTime = QDateTime::currentDateTime();
    decodeLockRecords(*store);
    decodeLockInfo(*store);
    return saveShownAudit(*store, output);
}
