#include "WriteKeyCommand.h"

#include "DallasImage.h"
#include "TextOutput.h"
#include "WriteDallasWorker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
const QString yesOption = QStringLiteral("yes");
} // namespace

WriteKeyCommand::WriteKeyCommand() : DeviceCommand(Partner::Programmer, false)
{
    name = QStringLiteral("write-key");
    description = QStringLiteral("Create a Dallas audit key: write the blank audit image.");
    options << QCommandLineOption({QStringLiteral("y"), yesOption},
                                  QStringLiteral("Do not ask for confirmation."));
}

int WriteKeyCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    Q_UNUSED(deviceIndex) // the programmer is bridge 0
    if (!parser.isSet(yesOption)) {
        if (!::isatty(STDIN_FILENO)) {
            errorStream() << QStringLiteral("Confirmation needs a terminal; use --yes\n");
            return UsageError;
        }
        errorStream() << QStringLiteral("Warning: this operation will delete all data in Dallas "
                                        "key. Do you want to proceed?")
                      << " [y/N] ";
        errorStream().flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return Declined;
    }

    auto store = std::make_unique<AuditStore>();
    const int blocks = prepareBlankDallasImage(*store);

    bool done = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    WriteDallasWorker worker(bridge, &store->dallasImage, blocks, linkReadMode());
    WaitLimit keyWait(worker.stopFlag(), waitSeconds());
    QString keyState; // the key wait's last text, which its time-out repeats
    QObject::connect(&worker, &WriteDallasWorker::SetText, [&](const QString& message, bool) {
        printer.text(message);
        if (!keyWait.expired())
            keyState = message;
    });
    QObject::connect(&worker, &WriteDallasWorker::setProgress, [&](bool set) {
        determinate = set;
        if (set)
            keyWait.passed(); // the first block is under way
    });
    QObject::connect(&worker, &WriteDallasWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &WriteDallasWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });
    QObject::connect(&worker, &WriteDallasWorker::ErrorInformation, [&](const QString& message) {
        errorStream() << message << '\n';
        done = true;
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
    return Success;
}
