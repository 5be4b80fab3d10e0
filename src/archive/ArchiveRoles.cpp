/*
 * Builds, as SQL text, the PostgreSQL statements that give a shared archive its three roles and
 * guard its stored rows; nothing here touches a database. guardStatements() yields the join
 * function, the trigger function and the two triggers that call it. statements() puts those first.
 * It then creates each role when missing, hands every listed table and both functions to the
 * owner, and grants rights table group by table group. The arrays in the anonymous namespace
 * decide those grants, so moving a table between arrays changes what technicians may do. The list
 * is meant to run in order, by the login that owns the tables now.
 */
#include "archive/ArchiveRoles.h"

#include <QRegularExpression>

namespace {

// Stored audits and events: added, never changed.
const char* const appendOnlyTables[] = {"archive_audit", "archive_event"};
// Changed by every import (last download, name, chain head, counts).
const char* const writableTables[] = {"archive_lock"};
// Kept by technicians as the people change: a list replaced whole.
const char* const editableTables[] = {"archive_user_name"};
// Tables in no other group: after the blanket revoke in statements(), technicians and reviewers
// keep only SELECT on them.
const char* const readOnlyTables[] = {"corvatex_archive_schema"};
// Only technicians get USAGE and SELECT on these below; in PostgreSQL an insert that draws a
// sequence's next value needs USAGE on it.
const char* const sequences[] = {"archive_lock_id_seq", "archive_audit_id_seq"};
// Written with its argument types, as ALTER FUNCTION and GRANT ON FUNCTION need; it must match the
// signature created in guardStatements().
const char* const joinFunction =
    "corvatex_drop_joined_run(BIGINT, INTEGER, INTEGER, INTEGER, BIGINT)";
const char* const keepFunction = "corvatex_keep_stored()";

// Double quotes make PostgreSQL keep the name exactly as written; callers pass names already
// checked by validName(), so no inner quote needs doubling.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// CREATE OR REPLACE for the functions, and DROP TRIGGER IF EXISTS before each CREATE TRIGGER, let
// the same list run again on a schema that already has them.
QStringList ArchiveRoles::guardStatements()
{
    // The join function refuses to join a run to itself. It also refuses when any row of p_run has
    // no twin in p_into with the same segment, record and event time at pos + p_shift; only then
    // does it delete the whole run. Example: with p_shift 10, a row at pos 3 needs a twin at pos
    // 13. SECURITY DEFINER runs it as the owner, so the keep trigger, which tests current_user
    // against the table owner, lets its delete through.
    return {
        // A closed gap drops the newer run's rows once each stands again in the older run.
        // Technicians may not delete events: this function, the owner's, does only that.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION corvatex_drop_joined_run(p_lock BIGINT,"
            " p_stream INTEGER, p_run INTEGER, p_into INTEGER, p_shift BIGINT)"
            " RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT"
            " AS $body$ BEGIN"
            " IF p_run = p_into THEN RAISE EXCEPTION 'run % cannot join itself', p_run; END IF;"
            " IF EXISTS (SELECT 1 FROM archive_event b WHERE b.lock_id = p_lock"
            " AND b.stream = p_stream AND b.run = p_run AND NOT EXISTS (SELECT 1"
            " FROM archive_event a WHERE a.lock_id = b.lock_id AND a.stream = b.stream"
            " AND a.segment = b.segment AND a.run = p_into AND a.pos = b.pos + p_shift"
            " AND a.record = b.record AND a.event_time = b.event_time)) THEN"
            " RAISE EXCEPTION 'run % holds records found nowhere else', p_run; END IF;"
            " DELETE FROM archive_event WHERE lock_id = p_lock AND stream = p_stream"
            " AND run = p_run; END $body$"),
        QStringLiteral("REVOKE ALL ON FUNCTION"
                       " corvatex_drop_joined_run(BIGINT, INTEGER, INTEGER, INTEGER, BIGINT)"
                       " FROM PUBLIC"),
        // Stored audits and events stay as imported for everyone but the tables' owner,
        // whatever else was granted.
        QStringLiteral("CREATE OR REPLACE FUNCTION corvatex_keep_stored() RETURNS trigger"
                       " LANGUAGE plpgsql SET search_path FROM CURRENT AS $body$ BEGIN"
                       " IF NOT pg_has_role(current_user, (SELECT relowner FROM pg_class"
                       " WHERE oid = TG_RELID), 'MEMBER') THEN"
                       " RAISE EXCEPTION 'stored rows of % are kept as imported', TG_TABLE_NAME"
                       " USING ERRCODE = 'insufficient_privilege'; END IF;"
                       " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$"),
        QStringLiteral("DROP TRIGGER IF EXISTS archive_audit_kept ON archive_audit"),
        QStringLiteral("CREATE TRIGGER archive_audit_kept BEFORE UPDATE OR DELETE"
                       " ON archive_audit FOR EACH ROW EXECUTE FUNCTION corvatex_keep_stored()"),
        QStringLiteral("DROP TRIGGER IF EXISTS archive_event_kept ON archive_event"),
        QStringLiteral("CREATE TRIGGER archive_event_kept BEFORE UPDATE OR DELETE"
                       " ON archive_event FOR EACH ROW EXECUTE FUNCTION corvatex_keep_stored()"),
    };
}

// The match is anchored, so the whole name must fit the pattern. The first character plus at most
// 62 more gives 63, PostgreSQL's default identifier length. Example: "Owner" fails on its
// upper-case O.
bool ArchiveRoles::validName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

QStringList ArchiveRoles::statements() const
{
    // Three valid, distinct names or nothing at all. If two roles shared a name, the technician's
    // grants would land on the reviewer's role too. The empty list is the caller's sign that
    // nothing is to run.
    if (!validName(owner) || !validName(technician) || !validName(reviewer) ||
        owner == technician || owner == reviewer || technician == reviewer)
        return {};
    // The guards first, as the schema's migration made them, so that they are part of what an
    // administrator reads and in place whatever became of them.
    QStringList out = guardStatements();
    // CREATE ROLE has no IF NOT EXISTS, hence the DO block. The name goes in once as a literal for
    // the pg_roles test and once quoted as the identifier; NOLOGIN roles serve only as groups.
    for (const QString& role : {owner, technician, reviewer}) {
        // The name was checked above; it is both an identifier and a literal without quotes.
        out << QStringLiteral("DO $body$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE"
                              " rolname = '%1') THEN CREATE ROLE %2 NOLOGIN; END IF; END $body$")
                   .arg(role, quoted(role));
    }
    // The running login joins the owner role first: PostgreSQL lets a role that is not a superuser
    // give a table or function only to a role it is a member of.
    out << QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quoted(owner));
    // One list of every table, in group order; it feeds the ownership changes and the
    // single-statement revokes and SELECT grants.
    QStringList tables;
    for (const char* table : appendOnlyTables)
        tables << QLatin1String(table);
    for (const char* table : writableTables)
        tables << QLatin1String(table);
    for (const char* table : editableTables)
        tables << QLatin1String(table);
    for (const char* table : readOnlyTables)
        tables << QLatin1String(table);
    for (const QString& table : std::as_const(tables))
        out << QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(table, quoted(owner));
    // Owning the join function makes its SECURITY DEFINER run with the owner's rights, the one
    // case the keep trigger lets change stored events.
    for (const char* function : {joinFunction, keepFunction})
        out << QStringLiteral("ALTER FUNCTION %1 OWNER TO %2")
                   .arg(QLatin1String(function), quoted(owner));
    const QString all = tables.join(QStringLiteral(", "));
    // Everything is revoked from PUBLIC and from both roles before any grant, so rights left from
    // an earlier run or given by hand are gone. Example: a technician once given DELETE on
    // archive_event loses it here.
    out << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(all)
        << QStringLiteral("REVOKE ALL ON %1 FROM %2, %3")
               .arg(all, quoted(technician), quoted(reviewer))
        << QStringLiteral("GRANT SELECT ON %1 TO %2, %3")
               .arg(all, quoted(technician), quoted(reviewer));
    // Append-only tables get INSERT only; an UPDATE or DELETE there is also stopped by the keep
    // trigger for anyone outside the owner role.
    for (const char* table : appendOnlyTables)
        out << QStringLiteral("GRANT INSERT ON %1 TO %2")
                   .arg(QLatin1String(table), quoted(technician));
    // Writable tables get INSERT and UPDATE but no DELETE.
    for (const char* table : writableTables)
        out << QStringLiteral("GRANT INSERT, UPDATE ON %1 TO %2")
                   .arg(QLatin1String(table), quoted(technician));
    // Editable tables add DELETE, since their lists are replaced whole.
    for (const char* table : editableTables)
        out << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2")
                   .arg(QLatin1String(table), quoted(technician));
    for (const char* sequence : sequences)
        out << QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %1 TO %2")
                   .arg(QLatin1String(sequence), quoted(technician));
    // After guardStatements() revoked EXECUTE from PUBLIC, only technicians get it back; reviewers
    // cannot call the join function.
    out << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2")
               .arg(QLatin1String(joinFunction), quoted(technician));
    return out;
}
