#pragma once

#include "archive/AuditRecords.h"
#include "archive/HistoryMerge.h"
#include "audit/AlarmEvents.h"
#include "audit/UserNames.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>

class QSqlError;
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

    static constexpr int schemaVersion = 3;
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

    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    bool isPostgres() const { return m_postgres; }
    QString errorString() const { return m_errorString; }
    Failure failure() const { return m_failure; }
    // Set from another thread to end the work at its next step: nothing uncommitted is kept.
    void setStopFlag(std::shared_ptr<const std::atomic_bool> stop) { m_stop = std::move(stop); }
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
    };
    bool locks(QVector<LockSummary>& out);

    struct HistoryEntry
    {
        bool gap = false; // "Events missing between these dates": from previousTime to time
        ArchiveStream stream = ArchiveStream::LockRecords;
        QByteArray bytes;
        qint64 time = 0;
        qint64 previousTime = 0;
    };
    // The whole history of a lock, oldest first per stream, streams one after the other, a gap
    // entry between runs. False when the lock is unknown or on a database error.
    bool historyEntries(const QString& identity, QVector<HistoryEntry>& out);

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

private:
    // Tries of a write that another session's concurrent write made fail.
    static constexpr int writeAttempts = 5;

    // ArchiveConnection.cpp: opening, time-outs, schema.
    bool openSqlite(const QString& path);
    bool openPostgres(const QString& url);
    bool setTimeouts();
    int readSchemaVersion();
    bool prepareSchema();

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
    bool beginWrite();
    bool commit();
    void rollback();

    // ArchiveImport.cpp
    bool lockIdFor(const AuditRecords& records, qint64& lockId, QString& identity);
    bool storeHistory(qint64 lockId, ArchiveStream stream, const History& before,
                      const History& after);
    ImportResult importOnce(const AuditStore& store, const AuditRecords& records,
                            const QString& label, SourceKind source, bool wholeLog, bool& retry);
    // The steps of importOnce, inside its transaction; the statement is the caller's, so that
    // it can tell a conflict worth another go.
    bool insertAudit(QSqlQuery& audit, const AuditStore& store, qint64 lockId, const QString& label,
                     SourceKind source, const QString& pcTime);
    bool mergeStreams(qint64 lockId, const AuditRecords& records, ImportResult& result);
    bool updateLock(QSqlQuery& update, qint64 lockId, const AuditRecords& records, bool wholeLog,
                    const QString& pcTime);

    // ArchiveQueries.cpp
    // False, with "Lock %1 is not in the archive." or the database's reason, when there is none.
    bool findLock(QSqlQuery& query, const QString& identity, qint64& lockId);
    bool loadHistoryById(qint64 lockId, ArchiveStream stream, History& out);
    ArchiveRecordList readNewestRecords(const QString& serial, int count, bool& ok);

    QString m_connectionName;
    QString m_displayLocation;
    QString m_errorString;
    QString m_password;
    Failure m_failure = Failure::None;
    std::shared_ptr<const std::atomic_bool> m_stop;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_postgres = false;
    int m_version = 0; // of the open database: an older one only when it is read-only
};
