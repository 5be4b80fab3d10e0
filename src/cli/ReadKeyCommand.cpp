#include "ReadKeyCommand.h"

#include "AuditDecoding.h"
#include "ReadDallasWorker.h"
#include "Settings.h"
#include "TextOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <memory>

namespace {
const QString outputOption = QStringLiteral("output");
} // namespace

ReadKeyCommand::ReadKeyCommand() : DeviceCommand(Partner::Programmer, false)
{
    name = QStringLiteral("read-key");
    description = QStringLiteral("Read a Dallas audit key into a key audit file.");
    options << QCommandLineOption({QStringLiteral("o"), outputOption},
                                  QStringLiteral("Audit file to write."),
                                  QStringLiteral("OUT.caud"));
}

int ReadKeyCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    const QString output = parser.value(outputOption);
    if (output.isEmpty()) {
        errorStream() << QStringLiteral("-o OUT.caud is required\n");
        return UsageError;
    }
    if (!outputWritable(output))
        return UsageError;
    Q_UNUSED(deviceIndex) // the programmer is bridge 0

    auto store = std::make_unique<AuditStore>();
    bool done = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    ReadDallasWorker worker(bridge, &store->dallasImage, DallasImage::blockCount, linkReadMode());
    WaitLimit keyWait(worker.stopFlag(), waitSeconds());
    QString keyState; // the key wait's last text, which its time-out repeats
    QObject::connect(&worker, &ReadDallasWorker::SetText, [&](const QString& message, bool) {
        printer.text(message);
        if (!keyWait.expired())
            keyState = message;
    });
    QObject::connect(&worker, &ReadDallasWorker::setProgress, [&](bool set) {
        determinate = set;
        if (set)
            keyWait.passed(); // the first block is under way
    });
    QObject::connect(&worker, &ReadDallasWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &ReadDallasWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });
    QObject::connect(&worker, &ReadDallasWorker::ErrorInformation,
                     [&](const QString& message, bool isDone) {
                         errorStream() << message << '\n';
                         done = isDone;
                     });

    watchInterrupt(worker.stopFlag());
    worker.doWork();
    stopWatchingInterrupt();
    if (!done) {
        if (keyWait.expired()) {
            failure = keyState.isEmpty() ? DallasKeyWorker::waitingText() : keyState;
        }
        errorStream() << (failure.isEmpty() ? QStringLiteral("Cancelled") : failure) << '\n';
        return DeviceFailure;
    }

    // What the main window does after a completed key read.
    store->auditFromLock = false;
    const DallasParseResult parsed = decodeKeyAudit(*store, DisplaySettings::read().auditType);
    for (const DallasMessage& message : parsed.messages)
        errorStream() << message.text << '\n';
    if (!parsed.ok)
        return KeyDataError;
    return saveShownAudit(*store, output);
}
