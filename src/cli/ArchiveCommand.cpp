#include "cli/ArchiveCommand.h"

#include "archive/Archive.h"
#include "archive/HistoryRows.h"
#include "audit/AuditFile.h"
#include "audit/Settings.h"
#include "audit/UserNamesCsv.h"
#include "cli/CliLanguage.h"
#include "cli/TextOutput.h"
#include "export/ReportData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

const QString archiveOption = QStringLiteral("archive");
const QString fromOption = QStringLiteral("from");
const QString toOption = QStringLiteral("to");
const QString importOption = QStringLiteral("import");
const QString exportOption = QStringLiteral("export");

bool dateOption(const QCommandLineParser& parser, const QString& option, QDate& date)
{
    if (!parser.isSet(option))
        return true;
    date = QDate::fromString(parser.value(option), Qt::ISODate);
    if (!date.isValid())
        errorStream()
            << QStringLiteral("Invalid value for --%1: %2\n").arg(option, parser.value(option));
    return date.isValid();
}

} // namespace

ArchiveCommand::ArchiveCommand()
{
    name = QStringLiteral("archive");
    description = QStringLiteral("List, show or fill the archive of every lock's history.");
    openEndedArguments = true;
    options << QCommandLineOption(archiveOption,
                                  QStringLiteral("The archive: an SQLite file or a "
                                                 "postgresql://user@host:port/database address "
                                                 "(default: the \"ArchiveUrl\" setting, else "
                                                 "archive.sqlite beside the settings file)."),
                                  QStringLiteral("PATH|URL"))
            << QCommandLineOption(fromOption,
                                  QStringLiteral("events: only events from this day on "
                                                 "(YYYY-MM-DD)."),
                                  QStringLiteral("DATE"))
            << QCommandLineOption(toOption,
                                  QStringLiteral("events: only events up to this day "
                                                 "(YYYY-MM-DD)."),
                                  QStringLiteral("DATE"))
            << QCommandLineOption(importOption,
                                  QStringLiteral("names: replace the lock's user names with "
                                                 "those of this CSV file (User,Name,Note)."),
                                  QStringLiteral("FILE.csv"))
            << QCommandLineOption(exportOption,
                                  QStringLiteral("names: write the lock's user names to this "
                                                 "CSV file."),
                                  QStringLiteral("FILE.csv"))
            << displayFormatOptions() << CliLanguage::option();
    positionalArguments
        << PositionalArgument{QStringLiteral("action"),
                              QStringLiteral("locks: the archived locks; events: the history of "
                                             "one lock; import: add audit files; names: the "
                                             "lock's user names as CSV."),
                              QStringLiteral("locks|events|import|names")}
        << PositionalArgument{QStringLiteral("arguments"),
                              QStringLiteral("events, names: the lock's serial number; import: "
                                             "the audit files (.caud)."),
                              QStringLiteral("[SERIAL | FILE.caud...]")};
}

int ArchiveCommand::perform(const QCommandLineParser& parser)
{
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.first();
    const QStringList rest = positional.mid(1);
    const bool known = (action == QLatin1String("locks") && rest.isEmpty()) ||
                       (action == QLatin1String("events") && rest.size() == 1) ||
                       (action == QLatin1String("import") && !rest.isEmpty()) ||
                       (action == QLatin1String("names") && rest.size() == 1);
    const bool namesOptions = parser.isSet(importOption) || parser.isSet(exportOption);
    const bool bothWays = parser.isSet(importOption) && parser.isSet(exportOption);
    if (!known || bothWays || (namesOptions && action != QLatin1String("names"))) {
        errorStream() << helpText(parser);
        return UsageError;
    }

    Archive archive(parser.value(archiveOption));
    if (!archive.isOpen()) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    if (action == QLatin1String("locks"))
        return listLocks(archive, parser);
    if (action == QLatin1String("events"))
        return listEvents(archive, parser);
    if (action == QLatin1String("names"))
        return userNames(archive, parser);
    return importFiles(archive, rest);
}

int ArchiveCommand::listLocks(Archive& archive, const QCommandLineParser& parser) const
{
    DisplaySettings settings = DisplaySettings::read();
    if (!intOption(parser, dateFormatOption, settings.dateFormat) ||
        !intOption(parser, hourFormatOption, settings.hourFormat))
        return UsageError;
    QVector<Archive::LockSummary> locks;
    if (!archive.locks(locks)) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    QTextStream& out = outputStream();
    out << csvRecord(lockColumnTitles());
    for (const Archive::LockSummary& lock : std::as_const(locks))
        out << csvRecord(lockRowTexts(lock, settings.dateFormat, settings.hourFormat));
    return Success;
}

int ArchiveCommand::listEvents(Archive& archive, const QCommandLineParser& parser) const
{
    DisplaySettings settings = DisplaySettings::read();
    QDate from;
    QDate to;
    if (!intOption(parser, dateFormatOption, settings.dateFormat) ||
        !intOption(parser, hourFormatOption, settings.hourFormat) ||
        !dateOption(parser, fromOption, from) || !dateOption(parser, toOption, to))
        return UsageError;
    const QString serial = parser.positionalArguments().at(1);
    QVector<Archive::HistoryEntry> entries;
    if (!archive.historyEntries(serial, entries)) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }

    QTextStream& out = outputStream();
    out << csvRecord(ExportTexts::eventColumnTitles());
    const QVector<HistoryRow> rows =
        historyRows(entries, HistoryPeriod{from, to}, settings.dateFormat, settings.hourFormat);
    for (const HistoryRow& row : rows)
        out << csvRecord(row.cells);
    return Success;
}

int ArchiveCommand::userNames(Archive& archive, const QCommandLineParser& parser) const
{
    const QString serial = parser.positionalArguments().at(1);
    UserNamesCsv csv;
    if (parser.isSet(importOption)) {
        const QString path = parser.value(importOption);
        UserNames names;
        if (!csv.load(path, names)) {
            errorStream() << path << ": " << csv.errorString() << '\n';
            return FileNotValid;
        }
        if (!archive.setUserNames(serial, names)) {
            errorStream() << archive.errorString() << '\n';
            return ArchiveFailure;
        }
        errorStream() << QCoreApplication::translate("Cli", "Lock %1: user names stored: %2.")
                             .arg(serial)
                             .arg(names.size())
                      << '\n';
        return Success;
    }
    UserNames names;
    if (!archive.userNames(serial, names)) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    if (parser.isSet(exportOption)) {
        if (!csv.save(parser.value(exportOption), names)) {
            errorStream() << csv.errorString() << '\n';
            return ExportFailed;
        }
        return Success;
    }
    QTextStream& out = outputStream();
    out << QString::fromUtf8(UserNamesCsv::write(names))
               .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Success;
}

int ArchiveCommand::importFiles(Archive& archive, const QStringList& files) const
{
    QTextStream& out = outputStream();
    out << csvRecord({QCoreApplication::translate("Cli", "File"),
                      QCoreApplication::translate("Cli", "Lock"),
                      QCoreApplication::translate("Cli", "New events"),
                      QCoreApplication::translate("Cli", "Result")});
    out.flush();
    int exitCode = Success;
    auto store = std::make_unique<AuditStore>();
    auto load = [&](const QString& path, AuditFile& file) {
        store->reset(true);
        store->clearAllBlocks();
        return file.load(path, *store);
    };

    // Oldest download first, whatever the order on the command line: an audit that shares no
    // event with the history then follows a gap instead of passing for a cleared lock.
    struct Pending
    {
        QString path;
        QDateTime pcTime;
    };
    QVector<Pending> pending;
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            errorStream() << QCoreApplication::translate("Cli", "Cannot read file: %1").arg(path)
                          << '\n';
            exitCode = UsageError;
            continue;
        }
        AuditFile file;
        if (!load(path, file)) {
            errorStream() << path << ": " << file.errorString() << '\n';
            exitCode = FileNotValid;
            continue;
        }
        pending.append(Pending{path, store->lockInfo.downloadPcTime});
    }
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        // Files without a PC time (version 0) come first, in their order.
        if (!a.pcTime.isValid() || !b.pcTime.isValid())
            return !a.pcTime.isValid() && b.pcTime.isValid();
        return a.pcTime < b.pcTime;
    });

    for (const Pending& entry : std::as_const(pending)) {
        AuditFile file;
        if (!load(entry.path, file)) {
            errorStream() << entry.path << ": " << file.errorString() << '\n';
            exitCode = FileNotValid;
            continue;
        }
        const Archive::ImportResult result =
            archive.importAudit(*store, file.label(), Archive::File);
        if (!result.ok) {
            errorStream() << entry.path << ": " << archive.errorString() << '\n';
            // A key image that fails its checks spoils this file only; a database error all.
            if (!result.auditNotValid)
                return ArchiveFailure;
            exitCode = KeyDataError;
            continue;
        }
        out << csvRecord({entry.path, result.lockIdentity, QString::number(result.addedEvents),
                          result.alreadyArchived
                              ? QCoreApplication::translate("Cli", "already in the archive")
                              : QCoreApplication::translate("Cli", "imported")});
        out.flush();
    }
    return exitCode;
}
