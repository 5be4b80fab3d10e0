#include "UsersLogCommand.h"

#include "CliLanguage.h"
#include "Settings.h"
#include "TextOutput.h"
#include "UsersLog.h"
#include "UsersLogWorker.h"

#include <QCoreApplication>

UsersLogCommand::UsersLogCommand() : DeviceCommand(Partner::Keypad, true)
{
    name = QStringLiteral("users-log");
    description = QStringLiteral("Download the users log through the keypad and print it as CSV.");
    options << CliLanguage::option();
}

int UsersLogCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    Q_UNUSED(parser)
    UsersLogBuffer buffer{};
    bool success = false;
    QString failure;
    ProgressPrinter printer;
    bool determinate = false;
    UsersLogWorker worker(bridge, deviceIndex, &buffer, &success, LinkWorker::linkReadMode());
    printer.text(QCoreApplication::translate("Cli", "Downloading users log..."));
    QObject::connect(&worker, &UsersLogWorker::setProgress, [&](bool set) { determinate = set; });
    QObject::connect(&worker, &UsersLogWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &UsersLogWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });

    watchInterrupt(worker.stopFlag());
    worker.doWork();
    stopWatchingInterrupt();
    if (!success) {
        errorStream() << (failure.isEmpty() ? QCoreApplication::translate("Cli", "Cancelled")
                                            : failure)
                      << '\n';
        return DeviceFailure;
    }

    const DisplaySettings settings = DisplaySettings::read();
    QTextStream& out = outputStream();
    out << csvRecord(UsersLog::headers());
    const auto rows =
        UsersLog::decode(buffer.data(), buffer.size(), settings.dateFormat, settings.hourFormat);
    for (const UsersLog::Row& row : rows)
        out << csvRecord({row.user, row.installedBy, row.date});
    return Success;
}
