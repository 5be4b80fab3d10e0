/*
 * Runs the export command: from an opened audit it builds report data, with user names and
 * business hours from an archive that knows the lock, and writes either an Excel workbook or a PDF
 * report. Exactly one of --xlsx and --pdf must be given. An archive problem is printed, and it
 * fails the command only when --archive was named; otherwise the export goes ahead with empty
 * names and default hours.
 */
#include "cli/ExportCommand.h"

#include "archive/Archive.h"
#include "audit/AuditStore.h"
#include "cli/TextOutput.h"
#include "export/AuditReport.h"
#include "export/ExcelExport.h"
#include "export/PdfReport.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
const QString xlsxOption = QStringLiteral("xlsx");
const QString pdfOption = QStringLiteral("pdf");
const QString archiveOption = QStringLiteral("archive");
} // namespace

ExportCommand::ExportCommand()
{
    name = QStringLiteral("export");
    description = QStringLiteral("Export an audit file to an Excel workbook or a PDF report.");
    options << QCommandLineOption(xlsxOption, QStringLiteral("Write the Excel workbook to OUT."),
                                  QStringLiteral("OUT"))
            << QCommandLineOption(pdfOption, QStringLiteral("Write the PDF report to OUT."),
                                  QStringLiteral("OUT"))
            << QCommandLineOption(archiveOption,
                                  QStringLiteral("Read the lock's user names and business hours "
                                                 "from this archive (default: the program's "
                                                 "archive, when there is one)."),
                                  QStringLiteral("LOCATION"));
}

bool ExportCommand::readLockDetails(const QString& serial, UserNames& names,
                                    Archive::LockHours& hours) const
{
    // Without one named, the program's archive where there is one; none is made for an export,
    // and a named one that is not there is a mistake to report, not an empty archive to create.
    QString location = parser()->value(archiveOption);
    const bool named = !location.isEmpty();
    if (!named)
        location = Archive::defaultLocation();
    QString reason;
    // A missing default archive is no error: names and hours stay empty.
    if (!Archive::existsAt(location)) {
        if (!named)
            return true;
        reason = QCoreApplication::translate("Cli", "Cannot read file: %1").arg(location);
    } else {
        Archive archive(location);
        bool known = false;
        // A lock the archive does not know is a success with nothing read; a known lock needs both
        // names and hours, and any failure reports the archive's error.
        if (archive.isOpen() && archive.hasLock(serial, known) &&
            (!known || (archive.userNames(serial, names) && archive.lockHours(serial, hours))))
            return true;
        reason = archive.errorString();
    }
    // Both outputs are cleared, so half-read names or hours never reach the report.
    names = UserNames();
    hours = Archive::LockHours();
    errorStream() << QCoreApplication::translate(
                         "Cli", "The lock's user names and hours were not read from the "
                                "archive: %1")
                         .arg(reason)
                  << '\n';
    return false;
}

int ExportCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                              QTextStream&) const
{
    const bool xlsx = parser()->isSet(xlsxOption);
    const bool pdf = parser()->isSet(pdfOption);
    // Both or neither given is a usage error.
    if (xlsx == pdf) {
        errorStream() << QStringLiteral("Give exactly one of --xlsx OUT and --pdf OUT.\n");
        return UsageError;
    }
    UserNames names;
    Archive::LockHours lockHours;
    // An audit without a serial number skips the archive entirely.
    if (!store.lockInfo.serialNumber.isEmpty() &&
        !readLockDetails(store.lockInfo.serialNumber, names, lockHours) &&
        parser()->isSet(archiveOption))
        return ArchiveFailure;
    // Hours from the archive are combined with the default business hours; when nothing was read,
    // lockHours is default-constructed.
    const BusinessHours hours = lockHours.effective(readDefaultBusinessHours());
    const ReportData data =
        reportDataFromAudit(store, settings.dateFormat, settings.hourFormat, names, &hours);
    QString error;
    const bool written = xlsx ? writeAuditWorkbook(data, parser()->value(xlsxOption), &error)
                              : writeAuditReport(data, parser()->value(pdfOption), &error);
    if (!written) {
        errorStream() << error << '\n';
        return ExportFailed;
    }
    return Success;
}
