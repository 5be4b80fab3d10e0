#pragma once

#include "archive/AuditRecords.h"
#include "archive/HistoryMerge.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct AuditStore;

// What makes an archived audit checkable: its raw blocks as stored, the digest they give, and
// the chain that ties each import of a lock to the one before it. Kept apart from the SQL so
// that the import, the migration and the verification compute the very same bytes.

// The raw blocks an audit is kept with, in the order of their columns in archive_audit. A lock's
// audit has the lock's blocks, a key's audit the key image; the other columns stay NULL.
struct RawBlock
{
    const char* column;
    bool fromLock; // a block of a lock's audit, else of a key's
    QByteArray (*bytes)(const AuditStore& store);
    // False when the stored bytes cannot be the block (wrong size).
    bool (*restore)(AuditStore& store, const QByteArray& bytes);
};
const QVector<RawBlock>& rawBlocks();

// The hex SHA-256 of the audit as its file would hold it: archive_audit.digest.
QString auditDigest(const AuditStore& store, const QString& label);

// One event row as the import writes it.
struct EventRow
{
    int segment = 0;
    int run = 0;
    qint64 pos = 0;
    ArchiveRecord record;
};

// A run that a closed gap joined to an older one: each of its rows stands again in run `into`
// at pos + shift, so its own rows are dropped.
struct JoinedRun
{
    int segment = 0;
    int run = 0;
    int into = 0;
    qint64 shift = 0;
};

// What one merge changed in one stream of a lock's history.
struct StreamChange
{
    ArchiveStream stream = ArchiveStream::LockRecords;
    QVector<EventRow> rows;
    QVector<JoinedRun> joined;
};

// The rows to add and the runs to drop that turn `before` into `after`. False when `after`
// cannot have come from `before` by a merge (a dropped run found nowhere).
bool historyChange(const History& before, const History& after, StreamChange& out);

// The chain digest of one import: over the lock's previous chain digest, the audit's digest,
// how it was received and what it added to the history.
struct ChainLink
{
    QString previous;
    QString digest;
    int sourceKind = 0;
    bool fromLock = false;
    QString receivedAt;
    QVector<StreamChange> changes;
};
QString chainDigest(const ChainLink& link);
