/*
 * Prints the users table of an audit's lock information as CSV: a header record of the export
 * column titles, then one record per row from usersTableRows; the display settings are not used.
 */
#include "cli/UsersCommand.h"

#include "audit/LockInfoDecoding.h"
#include "cli/TextOutput.h"
#include "export/ReportData.h"

UsersCommand::UsersCommand()
{
    name = QStringLiteral("users");
    description = QStringLiteral("Print the users table of an audit file as CSV.");
}

int UsersCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                             QTextStream& out) const
{
    Q_UNUSED(settings)
    out << csvRecord(ExportTexts::userColumnTitles());
    const QVector<QStringList> rows = usersTableRows(store.lockInfo);
    for (const QStringList& row : rows)
        out << csvRecord(row);
    return Success;
}
