#pragma once

#include <QString>
#include <QStringList>

// Who may change a shared (PostgreSQL) archive. The owner's role owns the tables and runs the
// migrations; technicians add audits, names and lock details and read everything, but cannot
// change or delete a stored audit or event; reviewers only read. A gap that an import closes is
// tidied by the owner's function that technicians may call.
struct ArchiveRoles
{
    QString owner = QStringLiteral("corvatex_owner");
    QString technician = QStringLiteral("corvatex_technician");
    QString reviewer = QStringLiteral("corvatex_reviewer");

    // A role name as PostgreSQL takes it unquoted: a lower-case letter or "_", then letters,
    // digits or "_", at most 63 characters.
    static bool validName(const QString& name);

    // PostgreSQL's part of the schema that guards the stored rows: the trigger that keeps stored
    // audits and events as imported for all but the owner, and the owner's function that drops
    // a run a closed gap joined to an older one, only where each row stands again there.
    static QStringList guardStatements();

    // The statements that create the roles when missing and set the tables' owner and grants;
    // run by the login that owns the tables now. Empty when a name is not valid.
    QStringList statements() const;
};
