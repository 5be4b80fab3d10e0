/*
 * Downloads the users log through the keypad and either prints it as CSV or writes it as an Excel
 * workbook or a PDF report. run validates the output options first, then drives a UsersLogWorker
 * synchronously, collecting its progress and critical error through signal lambdas, and decodes
 * the filled buffer with the stored date and hour formats. The lock identity block, filled by the
 * same worker, supplies the report's lock name and serial number.
 */
#include "cli/UsersLogCommand.h"

#include "audit/AuditTime.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "audit/UsersLog.h"
#include "cli/CliLanguage.h"
#include "cli/TextOutput.h"
#include "export/ReportData.h"
#include "export/UsersLogReport.h"
#include "workers/UsersLogWorker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

namespace {
const QString xlsxOption = QStringLiteral("xlsx");
const QString pdfOption = QStringLiteral("pdf");
} // namespace

UsersLogCommand::UsersLogCommand() : DeviceCommand(Partner::Keypad, true)
{
    name = QStringLiteral("users-log");
    description = QStringLiteral("Download the users log through the keypad and print it as CSV.");
    options << CliLanguage::option()
            << QCommandLineOption(xlsxOption,
                                  QStringLiteral("Write the users log as an Excel workbook to "
                                                 "OUT instead of printing it."),
                                  QStringLiteral("OUT"))
            << QCommandLineOption(pdfOption,
                                  QStringLiteral("Write the users log as a PDF report to OUT "
                                                 "instead of printing it."),
                                  QStringLiteral("OUT"));
}

int UsersLogCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    const bool xlsx = parser.isSet(xlsxOption);
    const bool pdf = parser.isSet(pdfOption);
    // Only one export format per run.
    if (xlsx && pdf) {
        errorStream() << QStringLiteral("Give at most one of --xlsx OUT and --pdf OUT.\n");
        return UsageError;
    }
    QString output;
    if (xlsx || pdf) {
        // The default suffix matches the chosen option; an empty result counts as a usage error
        // like an unwritable path.
        output = withDefaultSuffix(parser.value(xlsx ? xlsxOption : pdfOption),
                                   xlsx ? QStringLiteral("xlsx") : QStringLiteral("pdf"));
        // Before the lock is asked, so that the download is not lost at the end.
        if (output.isEmpty() || !outputWritable(output))
            return UsageError;
    }

    UsersLogBuffer buffer{};
    LockIdentityBlock identity{};
    bool success = false;
    QString failure;
    ProgressPrinter printer;
    // Set by setProgress and passed with each percent, so the printer knows whether the worker's
    // progress is determinate.
    bool determinate = false;
    UsersLogWorker worker(bridge, deviceIndex, &buffer, &success, LinkWorker::linkReadMode());
    worker.setLockIdentityBlock(&identity);
    printer.text(QCoreApplication::translate("Cli", "Downloading users log..."));
    QObject::connect(&worker, &UsersLogWorker::setProgress, [&](bool set) { determinate = set; });
    QObject::connect(&worker, &UsersLogWorker::updateProgress,
                     [&](int value) { printer.percent(value, determinate); });
    QObject::connect(&worker, &UsersLogWorker::ErrorCritical,
                     [&](const QString& message) { failure = message; });

    // The worker's stop flag is watched only for the duration of the blocking doWork and released
    // as soon as it returns.
    watchInterrupt(worker.stopFlag());
    worker.doWork();
    stopWatchingInterrupt();
    // An unsuccessful run that emitted no ErrorCritical is reported as Cancelled; either way the
    // exit code is DeviceFailure.
    if (!success) {
        errorStream() << (failure.isEmpty() ? QCoreApplication::translate("Cli", "Cancelled")
                                            : failure)
                      << '\n';
        return DeviceFailure;
    }

    const DisplaySettings settings = DisplaySettings::read();
    const auto rows =
        UsersLog::decode(buffer.data(), buffer.size(), settings.dateFormat, settings.hourFormat);
    // Without --xlsx or --pdf, output stays empty and the table goes to stdout: the header record,
    // then user, installed-by and date for each row.
    if (output.isEmpty()) {
        QTextStream& out = outputStream();
        out << csvRecord(UsersLog::headers());
        for (const UsersLog::Row& row : rows)
            out << csvRecord({row.user, row.installedBy, row.date});
        return Success;
    }

    // The same report as the users log window's.
    UsersLogReport report;
    report.titles = UsersLog::headers();
    for (const UsersLog::Row& row : rows)
        report.rows.append({row.user, row.installedBy, row.date});
    report.lockName = lockName(identity.data());
    report.serialNumber = lockSerialNumber(identity.data());
    // The download time is the moment the report is built, formatted like the rows' dates.
    report.downloadTime = formatDateTimeAlways(QDateTime::currentDateTime(), settings.dateFormat,
                                               settings.hourFormat);
    QString error;
    // The chosen writer fills error on failure; it is printed and ExportFailed is returned.
    const bool written = xlsx ? writeUsersLogWorkbook(report, output, &error)
                              : writeUsersLogPdf(report, output, &error);
    if (!written) {
        errorStream() << error << '\n';
        return ExportFailed;
    }
    return Success;
}
