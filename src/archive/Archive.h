#pragma once

#include "archive/AuditRecords.h"
#include "archive/HistoryMerge.h"
#include "audit/AlarmEvents.h"
#include "audit/UserNames.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSqlError;
struct ChainLink;
struct StreamChange;
struct AuditStore;
class QSqlQuery;

// Every audit the program has seen, per lock, and each lock's merged history. An SQLite file
// ("archive.sqlite" beside the settings file) unless the setting "ArchiveUrl" names a
// PostgreSQL server; both hold the same schema.
//
//     Archive archive;                    // or Archive(path or postgresql:// URL)
//     if (!archive.isOpen())
//         note(archive.errorString());    // work on without the archive
//     archive.importAudit(store, label, Archive::Download);
//
// A file that is not an archive of ours, or one written by a newer version, is left untouched
// and the archive stays closed. Every object has a connection of its own, usable only in the
// thread that made the object: a worker thread makes its own Archive (see ArchiveTask).
//
// No call waits on another program for long: a lock held by another session ends the wait
// after lockTimeoutMs (PostgreSQL's lock_timeout, SQLite's busy time-out), a PostgreSQL
// statement after statementTimeoutMs; both fail with Failure::Busy. A read that stops before
// its last row is a failure, never a shorter answer.
class Archive
{
public:
    enum SourceKind
    {
        Download = 0,
        KeyRead = 1,
        File = 2,
    };

    static constexpr int schemaVersion = 5;
    // The versions that brought the import chain, the search columns and lock counts, and the
    // user names with each lock's business hours.
    static constexpr int chainVersion = 3;
    static constexpr int searchVersion = 4;
    static constexpr int namesVersion = 5;
    static constexpr int lockTimeoutMs = 5000;
    static constexpr int statementTimeoutMs = 15000;

    // Why the last call failed; errorString() says it in words.
    enum class Failure
    {
        None,
        Busy,    // another program held what was needed past the time-out
        Stopped, // the stop flag was set
        Other,
    };

    // Empty location: the "ArchiveUrl" setting when set, else the default file.
    explicit Archive(const QString& location = QString());
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    static QString defaultLocation();
    // Whether an archive is at location already: a PostgreSQL address is taken to be one.
    static bool existsAt(const QString& location);

    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    // Opened read-only: the schema is older and this login does not own it.
    bool needsOwner() const { return m_needsOwner; }
    bool isPostgres() const { return m_postgres; }
    QString errorString() const { return m_errorString; }
    Failure failure() const { return m_failure; }
    // Set from another thread to end the work at its next step: nothing uncommitted is kept.
    void setStopFlag(std::shared_ptr<const std::atomic_bool> stop) { m_stop = std::move(stop); }
    // Something the user should know about how the archive was reached (translated), or empty.
    QString notice() const { return m_notice; }
    // The location without any password, for messages.
    QString displayLocation() const { return m_displayLocation; }

    struct ImportResult
    {
        bool ok = false;
        bool alreadyArchived = false; // this very audit was archived before
        bool auditNotValid = false;   // the audit itself cannot be decoded (key data error)
        QString lockIdentity;
        int addedEvents = 0;
        QVector<MergeOutcome::Kind> outcomes; // one per stream that had events
    };
    // Records the audit as received and merges its events into its lock's history, in one
    // transaction. wholeLog: a download that read the lock's log to its end (the lock said it
    // had no more), so its oldest record is where the lock's log begins.
    ImportResult importAudit(const AuditStore& store, const QString& label, SourceKind source,
                             bool wholeLog = false);

    struct LockSummary
    {
        QString identity; // the serial number; "keypad:..." for a keypad-only key audit
        QString name;
        QString firmware;
        int events = 0;
        qint64 firstEvent = 0; // audit times, 0 = none
        qint64 lastEvent = 0;
        QDateTime lastDownload;
        int alarms = -1; // events with an alarm code; -1 = not known (an older archive)
    };
    // From the counts kept per lock, without reading its events.
    bool locks(QVector<LockSummary>& out);

    // A search over the events of every lock (or some).
    struct FleetFilter
    {
        QStringList locks;       // identities; empty = every lock
        QVector<int> eventCodes; // empty = every kind
        int user = -1;           // a user number; -1 = anyone
        // (identity, user number) pairs, as the names of the locks' users give them for one
        // name; empty = anyone.
        QSet<QPair<QString, int>> people;
        // A part of a user's name, as the locks' user names give it; empty = anyone.
        QString name;
        bool alarmsOnly = false;
        // Only events at a time outside the business hours of their lock (lockHours, else
        // hours).
        bool outsideHours = false;
        BusinessHours hours;
        QHash<QString, BusinessHours> lockHours;
        QDate from; // days on the locks' own clocks; invalid = open
        QDate to;
    };
    struct FleetEvent
    {
        QString identity;
        QString lockName;
        ArchiveStream stream = ArchiveStream::LockRecords;
        QByteArray bytes;
        qint64 time = 0;
    };
    // Every matching event, newest first (events without a time last), handed to each in turn;
    // each returns false to stop early (then the call returns true). False on a database error.
    bool fleetEvents(const FleetFilter& filter, const std::function<bool(const FleetEvent&)>& each);

    struct HistoryEntry
    {
        bool gap = false; // "Events missing between these dates": from previousTime to time
        ArchiveStream stream = ArchiveStream::LockRecords;
        QByteArray bytes;
        qint64 time = 0;
        qint64 previousTime = 0;
        // Read without its record: the code and user as stored beside it (bytes stay empty).
        bool decoded = false;
        qint32 code = 0;
        qint32 user = 0;
    };
    // The whole history of a lock, oldest first per stream, streams one after the other, a gap
    // entry between runs. False when the lock is unknown or on a database error. Without
    // records, an archive that keeps each event's code and user gives those instead of the
    // bytes: far less to read for a table.
    bool historyEntries(const QString& identity, QVector<HistoryEntry>& out, bool records = true);

    // For the repeat download: the lock's downloaded records newest first, up to count, from the
    // newest stretch of its history (a gap ends it). Empty when the lock is unknown, and on a
    // database error (newestStretch tells the two apart).
    ArchiveRecordList newestRecords(const QString& serial, int count);
    // newestRecords, cut after the record where the lock's log began at its newest download
    // that read the whole log, when the stretch reaches back to it: then the lock holds nothing
    // older than these (unless it was cleared, which the newest records would not match).
    struct NewestStretch
    {
        ArchiveRecordList newestFirst;
        bool reachesLogStart = false;
        bool ok = true; // false on a database error: then nothing is given
    };
    NewestStretch newestStretch(const QString& serial, int count);
    // The history of one stream as the merge sees it. False when the lock is unknown or on a
    // database error.
    bool loadHistory(const QString& identity, ArchiveStream stream, History& out);

    // One thing that no longer matches what the imports wrote.
    struct Mismatch
    {
        QString lock;       // identity; empty for audits that name no lock
        qint64 auditId = 0; // 0 when the place is an event row
        QString auditTime;  // when the audit was received (ISO, UTC)
        QString what;       // translated
    };
    struct Verification
    {
        int locks = 0;
        int audits = 0;
        QVector<Mismatch> mismatches;
    };
    // Recomputes every audit's digest from its stored blocks, each lock's chain of imports, and
    // the lock's history from its audits merged again in import order, and lists where the
    // stored rows differ. Only the given lock when identity is set. False when the archive
    // could not be read (an archive that still needs its owner's migration included).
    bool verify(Verification& out, const QString& identity = QString());

    // Runs the statements in one transaction (PostgreSQL), e.g. those of ArchiveRoles.
    bool runStatements(const QStringList& statements);
    // The names behind a lock's user numbers (ArchiveNames.cpp). An archive older than the
    // names has none. setUserNames replaces the whole list in one transaction. Both fail with
    // "Lock %1 is not in the archive." for an unknown serial.
    bool userNames(const QString& serial, UserNames& out);
    // Whether the archive knows the lock; false only on a database error.
    bool hasLock(const QString& identity, bool& known);
    bool setUserNames(const QString& serial, const UserNames& names);
    // A lock's own business hours; own false: the default hours of the settings apply.
    struct LockHours
    {
        bool own = false;
        BusinessHours hours;
        bool operator==(const LockHours& other) const
        {
            return own == other.own && hours == other.hours;
        }
        // The hours that mark this lock's openings.
        BusinessHours effective(const BusinessHours& defaults) const
        {
            return own ? hours : defaults;
        }
    };
    bool lockHours(const QString& serial, LockHours& out);
    bool setLockHours(const QString& serial, const LockHours& hours);
    // The hours of every lock that has its own, by identity.
    bool ownLockHours(QHash<QString, BusinessHours>& out);
    // The (lock, user number) pairs whose name contains text, case aside.
    bool peopleNamed(const QString& text, QSet<QPair<QString, int>>& out);

private:
    // Tries of a write that another session's concurrent write made fail.
    static constexpr int writeAttempts = 5;

    // ArchiveConnection.cpp: opening, time-outs, schema.
    bool openSqlite(const QString& path);
    bool openPostgres(const QString& url);
    bool setTimeouts();
    int readSchemaVersion();
    bool prepareSchema();
    // Whether this login may bring the schema forward (PostgreSQL: owns the tables).
    bool mayMigrate(bool& may);
    bool backfillChain();

    // Archive.cpp: errors, statements, transactions.
    bool fail(const QString& message, Failure failure = Failure::Other);
    // A failed statement: "busy" when it waited out a time-out, else the driver's words.
    bool failSql(const QSqlError& error);
    bool waitedTooLong(const QSqlError& error) const;
    // After a loop over next(): false, with the reason, when the rows ended on an error (SQLite
    // says so for an unreadable page) rather than after the last one.
    bool readToEnd(const QSqlQuery& query);
    bool stopRequested();
    void hidePassword(QString& text) const;
    QString sqlError(const QString& detail);
    bool prepare(QSqlQuery& query, const QString& text);
    bool exec(QSqlQuery& query);
    QString sql(QString text) const;
    // The SET list that recounts archive_lock's summary columns from its events.
    static QString summarySql();
    bool beginWrite();
    bool commit();
    void rollback();

    // ArchiveImport.cpp
    bool lockIdFor(const AuditRecords& records, qint64& lockId, QString& identity);
    bool storeHistory(qint64 lockId, const StreamChange& change);
    ImportResult importOnce(const AuditStore& store, const AuditRecords& records,
                            const QString& label, SourceKind source, bool wholeLog, bool& retry);
    // The steps of importOnce, inside its transaction; the statement is the caller's, so that
    // it can tell a conflict worth another go.
    bool auditKnown(const QString& digest, bool& known);
    bool lastChainDigest(qint64 lockId, QString& digest);
    bool insertAudit(QSqlQuery& audit, const AuditStore& store, qint64 lockId, const QString& label,
                     const QString& pcTime, const ChainLink& link);
    bool mergeStreams(qint64 lockId, const AuditRecords& records, ImportResult& result,
                      QVector<StreamChange>& changes);
    bool updateLock(QSqlQuery& update, qint64 lockId, const AuditRecords& records, bool wholeLog,
                    const QString& pcTime);
    bool updateSummary(qint64 lockId);

    // ArchiveQueries.cpp
    // False, with "Lock %1 is not in the archive." or the database's reason, when there is none.
    bool findLock(QSqlQuery& query, const QString& identity, qint64& lockId);
    bool loadHistoryById(qint64 lockId, ArchiveStream stream, History& out);
    bool decodedEntries(qint64 lockId, QVector<HistoryEntry>& out);
    ArchiveRecordList readNewestRecords(const QString& serial, int count, bool& ok);

    // ArchiveVerify.cpp
    struct Replay;
    // The audits of one lock (-1: those of no lock) merged again in import order. withStored:
    // each link is computed over the previous audit's stored chain digest (to find where the
    // chain breaks), else over the one computed before it (to write the chain anew).
    bool replayAudits(qint64 lockId, bool withStored, Replay& out);
    bool compareEvents(qint64 lockId, const Replay& replay, QVector<Mismatch>& out,
                       const QString& lock);

    QString m_connectionName;
    QString m_displayLocation;
    QString m_errorString;
    QString m_notice;
    QString m_password;
    Failure m_failure = Failure::None;
    std::shared_ptr<const std::atomic_bool> m_stop;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_postgres = false;
    bool m_needsOwner = false; // older schema that this login may not bring forward
    int m_version = 0;         // of the open database: an older one only when it is read-only
};

// Histories run to tens of thousands of entries: moved, not copied, when their vector grows.
Q_DECLARE_TYPEINFO(Archive::HistoryEntry, Q_MOVABLE_TYPE);
