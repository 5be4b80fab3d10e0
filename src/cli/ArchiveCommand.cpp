/*
 * Implements the "archive" command-line command. The constructor declares its options and
 * positional arguments, and perform checks that the action, argument count and options fit
 * together before it dispatches. Printing role statements and storing a password need no opened
 * archive. Every other action opens the Archive first and hands it to one handler, which writes
 * CSV to standard output and messages to standard error. Handlers return the command's exit codes,
 * such as UsageError for bad arguments and ArchiveFailure for archive errors.
 */
#include "cli/ArchiveCommand.h"

#include "archive/Archive.h"
#include "archive/ArchivePassword.h"
#include "archive/ArchiveRoles.h"
#include "archive/HistoryRows.h"
#include "audit/AuditFile.h"
#include "audit/QtCompat.h"
#include "audit/Settings.h"
#include "audit/UserNamesCsv.h"
#include "cli/CliLanguage.h"
#include "cli/ConsoleEcho.h"
#include "cli/TextOutput.h"
#include "export/ReportData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Option names without their leading dashes, shared by the declarations and the parser lookups.
const QString archiveOption = QStringLiteral("archive");
const QString fromOption = QStringLiteral("from");
const QString toOption = QStringLiteral("to");
const QString applyOption = QStringLiteral("apply");
const QString ownerRoleOption = QStringLiteral("owner-role");
const QString technicianRoleOption = QStringLiteral("technician-role");
const QString reviewerRoleOption = QStringLiteral("reviewer-role");

const QString allOption = QStringLiteral("all");
const QString eventOption = QStringLiteral("event");
const QString userOption = QStringLiteral("user");
const QString alarmsOption = QStringLiteral("alarms");

// Reports the option's raw value and returns false, so a caller can return its result directly.
bool invalidValue(const QCommandLineParser& parser, const QString& option)
{
    errorStream()
        << QStringLiteral("Invalid value for --%1: %2\n").arg(option, parser.value(option));
    return false;
}

// A number the device keeps in one byte (an event id, a user number).
bool byteValue(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    // Trimmed text such as " 42 " passes; "256", "-1" and non-numbers fail.
    return ok && value >= 0 && value <= 255;
}

// The search's options; false (said why) on a bad value.
bool fleetFilter(const QCommandLineParser& parser, Archive::FleetFilter& filter)
{
    if (parser.isSet(eventOption)) {
        // "--event 3,17" gives codes 3 and 17. An empty item, as in "3,,17" or with a trailing
        // comma, fails the whole option.
        const QStringList ids = parser.value(eventOption).split(QLatin1Char(','));
        for (const QString& id : ids) {
            int code = 0;
            if (!byteValue(id, code))
                return invalidValue(parser, eventOption);
            filter.eventCodes.append(code);
        }
    }
    if (parser.isSet(userOption) && !byteValue(parser.value(userOption), filter.user))
        return invalidValue(parser, userOption);
    // The filter fields are plain flags and values; fleetEvents in Archive applies them.
    filter.alarmsOnly = parser.isSet(alarmsOption);
    return true;
}
const QString importOption = QStringLiteral("import");
const QString exportOption = QStringLiteral("export");

// An unset option leaves date untouched and succeeds, while a set option must be an ISO day
// (YYYY-MM-DD).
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

// Declares everything the parser accepts; which options fit which action is checked later in
// perform.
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
            << QCommandLineOption(applyOption,
                                  QStringLiteral("roles: run the statements on the archive, "
                                                 "logged in as the tables' owner."))
            << QCommandLineOption(ownerRoleOption,
                                  QStringLiteral("roles: the role that owns the tables "
                                                 "(default: corvatex_owner)."),
                                  QStringLiteral("NAME"))
            << QCommandLineOption(technicianRoleOption,
                                  QStringLiteral("roles: the technicians' role "
                                                 "(default: corvatex_technician)."),
                                  QStringLiteral("NAME"))
            << QCommandLineOption(reviewerRoleOption,
                                  QStringLiteral("roles: the reviewers' role "
                                                 "(default: corvatex_reviewer)."),
                                  QStringLiteral("NAME"))
            << QCommandLineOption(allOption,
                                  QStringLiteral("events: the events of every lock, with a "
                                                 "serial number column first."))
            << QCommandLineOption(eventOption,
                                  QStringLiteral("events --all: only these event ids "
                                                 "(comma-separated)."),
                                  QStringLiteral("ID,..."))
            << QCommandLineOption(userOption,
                                  QStringLiteral("events --all: only this user number."),
                                  QStringLiteral("N"))
            << QCommandLineOption(alarmsOption, QStringLiteral("events --all: only alarms."))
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
                                             "lock's user names as CSV; verify: check that no "
                                             "stored audit or event was changed; roles: the "
                                             "PostgreSQL roles and grants; password: keep the "
                                             "PostgreSQL password read from standard input in the "
                                             "keyring."),
                              QStringLiteral("locks|events|import|names|verify|roles|password")}
        << PositionalArgument{QStringLiteral("arguments"),
                              QStringLiteral("events: the lock's serial number (none with "
                                             "--all); names: the lock's serial number; import: "
                                             "the audit files (.caud); verify: a lock's serial "
                                             "number (default: every lock)."),
                              QStringLiteral("[SERIAL | FILE.caud...]")};
}

// Checks the arguments as a whole first, then runs exactly one action.
int ArchiveCommand::perform(const QCommandLineParser& parser)
{
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.first();
    const QStringList rest = positional.mid(1);
    const bool all = parser.isSet(allOption);
    // The search's filters belong to --all only.
    const bool searchOnly =
        parser.isSet(eventOption) || parser.isSet(userOption) || parser.isSet(alarmsOption);
    // Means neither --all nor any of its filters: the only form every action except events
    // accepts.
    const bool plain = !all && !searchOnly;
    // Argument counts per action: events takes one serial, or none with --all, and refuses filters
    // without --all; import needs at least one file; verify takes at most one serial.
    const bool known = (action == QLatin1String("locks") && rest.isEmpty() && plain) ||
                       (action == QLatin1String("events") && rest.size() == (all ? 0 : 1) &&
                        (all || !searchOnly)) ||
                       (action == QLatin1String("import") && !rest.isEmpty() && plain) ||
                       (action == QLatin1String("names") && rest.size() == 1 && plain) ||
                       (action == QLatin1String("verify") && rest.size() <= 1 && plain) ||
                       (action == QLatin1String("roles") && rest.isEmpty() && plain) ||
                       (action == QLatin1String("password") && rest.isEmpty() && plain);
    const bool namesOptions = parser.isSet(importOption) || parser.isSet(exportOption);
    const bool bothWays = parser.isSet(importOption) && parser.isSet(exportOption);
    // --import and --export together, or either one with an action other than names, prints the
    // help and fails as a usage error.
    if (!known || bothWays || (namesOptions && action != QLatin1String("names"))) {
        errorStream() << helpText(parser);
        return UsageError;
    }

    // The password is stored before any archive is opened, for the default location when --archive
    // is absent.
    if (action == QLatin1String("password"))
        return storePassword(parser.isSet(archiveOption) ? parser.value(archiveOption)
                                                         : Archive::defaultLocation());
    ArchiveRoles roles;
    if (action == QLatin1String("roles")) {
        // Each role option overrides its ArchiveRoles default in place through the pointer, and
        // every name, whether set or default, must pass validName.
        const QPair<QString, QString*> names[] = {{ownerRoleOption, &roles.owner},
                                                  {technicianRoleOption, &roles.technician},
                                                  {reviewerRoleOption, &roles.reviewer}};
        for (const auto& role : names) {
            if (parser.isSet(role.first))
                *role.second = parser.value(role.first);
            if (!ArchiveRoles::validName(*role.second)) {
                errorStream()
                    << QStringLiteral("Invalid value for --%1: %2\n").arg(role.first, *role.second);
                return UsageError;
            }
        }
        // An empty statement list is reported as roles that lack names of their own.
        if (roles.statements().isEmpty()) {
            errorStream() << QStringLiteral("The three roles need names of their own.\n");
            return UsageError;
        }
        // Without --apply the statements are printed, each ending in a semicolon, and the command
        // ends.
        if (!parser.isSet(applyOption)) {
            // Printing needs no archive: the statements are the same for every one.
            for (const QString& statement : roles.statements())
                outputStream() << statement << ";\n";
            return Success;
        }
    }

    Archive archive(parser.value(archiveOption));
    // A notice is printed even when the archive opens; only a failure to open ends the command
    // here.
    if (!archive.notice().isEmpty())
        errorStream() << archive.notice() << '\n';
    if (!archive.isOpen()) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    // From here every action works on the opened archive.
    if (action == QLatin1String("locks"))
        return listLocks(archive, parser);
    if (action == QLatin1String("events"))
        return all ? searchEvents(archive, parser) : listEvents(archive, parser);
    if (action == QLatin1String("names"))
        return userNames(archive, parser);
    // rest.value(0) gives an empty serial when none was typed.
    if (action == QLatin1String("verify"))
        return verify(archive, rest.value(0));
    if (action == QLatin1String("roles"))
        return applyRoles(archive, roles);
    return importFiles(archive, rest);
}

// Prints the archived locks as CSV: the column titles, then one row per lock in the order
// archive.locks returns them.
int ArchiveCommand::listLocks(Archive& archive, const QCommandLineParser& parser) const
{
    // The stored display settings supply the formats, and the format options override them; a bad
    // value stops before the archive is read.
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

// Prints one lock's history as CSV. The lock's user names are read too, and a Name column is added
// when any exist.
int ArchiveCommand::listEvents(Archive& archive, const QCommandLineParser& parser) const
{
    DisplaySettings settings = DisplaySettings::read();
    QDate from;
    QDate to;
    if (!intOption(parser, dateFormatOption, settings.dateFormat) ||
        !intOption(parser, hourFormatOption, settings.hourFormat) ||
        !dateOption(parser, fromOption, from) || !dateOption(parser, toOption, to))
        return UsageError;
    // perform has already ensured that events without --all has exactly one argument after the
    // action.
    const QString serial = parser.positionalArguments().at(1);
    QVector<Archive::HistoryEntry> entries;
    UserNames names;
    if (!archive.historyEntries(serial, entries) || !archive.userNames(serial, names)) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }

    // A "Name" column after the others only where the lock's users have names.
    QTextStream& out = outputStream();
    QStringList titles = ExportTexts::eventColumnTitles();
    if (!names.isEmpty())
        titles << ExportTexts::nameColumnTitle();
    out << csvRecord(titles);
    // HistoryPeriod carries the --from and --to days, which stay default QDates when the options
    // are unset.
    const QVector<HistoryRow> rows =
        historyRows(entries, HistoryPeriod{from, to}, settings.dateFormat, settings.hourFormat);
    for (const HistoryRow& row : rows) {
        // Gap rows get an empty name cell, so every row keeps as many cells as there are titles.
        if (names.isEmpty())
            out << csvRecord(row.cells);
        else
            out << csvRecord(row.cells + QStringList{row.gap
                                                         ? QString()
                                                         : names.nameOfEvent(row.code, row.user)});
    }
    return Success;
}

// Prints the events of every lock that pass the filter, each row led by the lock's identity.
int ArchiveCommand::searchEvents(Archive& archive, const QCommandLineParser& parser) const
{
    DisplaySettings settings = DisplaySettings::read();
    Archive::FleetFilter filter;
    if (!intOption(parser, dateFormatOption, settings.dateFormat) ||
        !intOption(parser, hourFormatOption, settings.hourFormat) ||
        !dateOption(parser, fromOption, filter.from) || !dateOption(parser, toOption, filter.to) ||
        !fleetFilter(parser, filter))
        return UsageError;
    // Spooled to a file first: a search that fails half-way prints nothing that could pass for
    // its whole answer, and a search of millions of rows keeps none of them in memory.
    QTemporaryFile spool;
    if (!spool.open()) {
        errorStream() << QCoreApplication::translate("Cli", "Cannot write a temporary file: %1")
                             .arg(spool.errorString())
                      << '\n';
        return ArchiveFailure;
    }
    {
        QTextStream rows(&spool);
        QtCompat::setUtf8(rows);
        // Numbers the rows written, from 1, and passes that number into each row's cells.
        int number = 0;
        // The callback returns whether the row could be written to the spool.
        const bool ok = archive.fleetEvents(filter, [&](const Archive::FleetEvent& event) {
            rows << csvRecord(QStringList{event.identity} + fleetEventCells(event, ++number,
                                                                            settings.dateFormat,
                                                                            settings.hourFormat));
            return rows.status() == QTextStream::Ok;
        });
        // Flushing before the status check catches write errors in rows that were still buffered.
        rows.flush();
        if (!ok || rows.status() != QTextStream::Ok) {
            // When the archive reported success the failure lies in the spool file, so the spool's
            // error is shown instead.
            errorStream() << (ok ? spool.errorString() : archive.errorString()) << '\n';
            return ArchiveFailure;
        }
    }
    QTextStream& out = outputStream();
    // The header goes out only once the search has succeeded; the serial column takes the first
    // title of the locks table.
    out << csvRecord(QStringList{lockColumnTitles().first()} + ExportTexts::eventColumnTitles());
    out.flush();
    // Rewinds to read back what the first stream wrote, decoded as UTF-8 just as it was written.
    spool.seek(0);
    QTextStream rows(&spool);
    QtCompat::setUtf8(rows);
    // Copies in chunks of 65536 characters, so memory stays bounded however many rows the search
    // produced.
    while (!rows.atEnd())
        out << rows.read(1 << 16);
    return Success;
}

// Handles the names action in one of three ways: --import stores a CSV file's list, --export
// writes the stored list to a file, and with neither option the list is printed.
int ArchiveCommand::userNames(Archive& archive, const QCommandLineParser& parser) const
{
    const QString serial = parser.positionalArguments().at(1);
    UserNamesCsv csv;
    // A file that fails to load returns before setUserNames, so the archive is not touched.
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
        // The count goes to standard error, keeping standard output for data only.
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
    // Printed to the terminal with LF line ends instead of the file format's CRLF.
    out << QString::fromUtf8(UserNamesCsv::write(names))
               .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return Success;
}

// Adds audit files to the archive and prints a File, Lock, New events, Result row for each one
// stored. A problem with one file sets the exit code and the next file follows, while a database
// error stops at once.
int ArchiveCommand::importFiles(Archive& archive, const QStringList& files) const
{
    QTextStream& out = outputStream();
    out << csvRecord({QCoreApplication::translate("Cli", "File"),
                      QCoreApplication::translate("Cli", "Lock"),
                      QCoreApplication::translate("Cli", "New events"),
                      QCoreApplication::translate("Cli", "Result")});
    out.flush();
    int exitCode = Success;
    // One AuditStore is reused for every file; load resets it and clears its blocks first, so
    // nothing carries over from the previous file.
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
    // First pass: each file is loaded only to read its download PC time. Unreadable or invalid
    // files are reported and dropped, and exitCode records the failure while the other files go
    // on.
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
        // Only the path and the time are kept; the store is refilled in the second pass.
        pending.append(Pending{path, store->lockInfo.downloadPcTime});
    }
    // stable_sort keeps command-line order among equal times: times 10:00, none and 09:00 sort as
    // none, 09:00, 10:00.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        // Files without a PC time (version 0) come first, in their order.
        if (!a.pcTime.isValid() || !b.pcTime.isValid())
            return !a.pcTime.isValid() && b.pcTime.isValid();
        return a.pcTime < b.pcTime;
    });

    for (const Pending& entry : std::as_const(pending)) {
        // Second pass: each file is loaded again, because the store holds one file at a time.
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
        // One row per stored file, flushed at once so the rows already printed survive a later
        // database error that returns early.
        out << csvRecord({entry.path, result.lockIdentity, QString::number(result.addedEvents),
                          result.alreadyArchived
                              ? QCoreApplication::translate("Cli", "already in the archive")
                              : QCoreApplication::translate("Cli", "imported")});
        out.flush();
    }
    return exitCode;
}

// Checks the stored audits and events of the given serial, or of every lock when it is empty, and
// prints one row per mismatch.
int ArchiveCommand::verify(Archive& archive, const QString& serial) const
{
    Archive::Verification result;
    if (!archive.verify(result, serial)) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    QTextStream& out = outputStream();
    out << csvRecord({QCoreApplication::translate("Cli", "Lock"),
                      QCoreApplication::translate("Cli", "Audit"),
                      QCoreApplication::translate("Cli", "Received"),
                      QCoreApplication::translate("Cli", "Mismatch")});
    // An audit id of 0 or less prints as an empty cell.
    for (const Archive::Mismatch& mismatch : std::as_const(result.mismatches))
        out << csvRecord({mismatch.lock,
                          mismatch.auditId > 0 ? QString::number(mismatch.auditId) : QString(),
                          mismatch.auditTime, mismatch.what});
    out.flush();
    // The totals go to standard error after the rows have been flushed to standard output.
    errorStream() << QCoreApplication::translate("Cli",
                                                 "Locks checked: %1, audits: %2, mismatches: %3.")
                         .arg(result.locks)
                         .arg(result.audits)
                         .arg(result.mismatches.size())
                  << '\n';
    // Any mismatch gives VerifyMismatch, so a script can tell a changed archive from a check that
    // could not run.
    return result.mismatches.isEmpty() ? int(Success) : int(VerifyMismatch);
}

// Runs the role statements on a PostgreSQL archive and refuses an SQLite archive as a usage error.
int ArchiveCommand::applyRoles(Archive& archive, const ArchiveRoles& roles) const
{
    if (!archive.isPostgres()) {
        errorStream() << QCoreApplication::translate(
                             "Cli", "An SQLite archive has no roles: its file's permissions "
                                    "decide who may change it.")
                      << '\n';
        return UsageError;
    }
    if (!archive.runStatements(roles.statements())) {
        errorStream() << archive.errorString() << '\n';
        return ArchiveFailure;
    }
    return Success;
}

// Reads one password from standard input and hands it to storeArchivePassword for this location.
int ArchiveCommand::storePassword(const QString& location) const
{
    if (!location.startsWith(QLatin1String("postgresql://")) &&
        !location.startsWith(QLatin1String("postgres://"))) {
        errorStream() << QCoreApplication::translate("Cli",
                                                     "Only a PostgreSQL archive has a password: %1")
                             .arg(location)
                      << '\n';
        return UsageError;
    }
    QString password;
    {
        // Typed at a terminal, the password is not shown.
        const ConsoleEcho quiet;
        // The prompt and its closing line break go to standard error, and only while
        // quiet.hidden() is true.
        if (quiet.hidden()) {
            errorStream() << QCoreApplication::translate("Cli", "Password:") << ' ';
            errorStream().flush();
        }
        QTextStream in(stdin);
        // Only the first line of standard input is taken, and an empty line counts as no password.
        password = in.readLine();
        if (quiet.hidden())
            errorStream() << '\n';
    }
    if (password.isEmpty()) {
        errorStream() << QCoreApplication::translate("Cli", "No password was given.") << '\n';
        return UsageError;
    }
    // A false result is reported as a missing keyring, with the usual PostgreSQL password files
    // named instead.
    if (!storeArchivePassword(location, password)) {
        errorStream() << QCoreApplication::translate(
                             "Cli", "No keyring is available: the password was not kept. Use "
                                    "PGPASSWORD or ~/.pgpass instead.")
                      << '\n';
        return ArchiveFailure;
    }
    return Success;
}
