#include "FuzzTargets.h"

#include "archive/AuditRecords.h"
#include "archive/HistoryMerge.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int recordSize = 12; // a lock download's event record
// Enough for runs, gaps and segments; the merge is quadratic in the records of a run.
constexpr int maxRecords = 96;

ArchiveRecordList recordsOf(const std::uint8_t* data, std::size_t size)
{
    ArchiveRecordList records;
    const int count = int(std::min<std::size_t>(size / recordSize, maxRecords));
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes(reinterpret_cast<const char*>(data + i * recordSize), recordSize);
        records.append({bytes, recordTime(ArchiveStream::LockRecords, bytes)});
    }
    return records;
}

QHash<QByteArray, int> counts(const ArchiveRecordList& records)
{
    QHash<QByteArray, int> counted;
    for (const ArchiveRecord& record : records)
        ++counted[record.bytes];
    return counted;
}

// Merges one audit and checks what every merge promises: the count it reports, no record of
// either side lost, and nothing new when the same audit comes again.
void mergeChecked(History& history, const ArchiveRecordList& audit)
{
    const ArchiveRecordList before = history.records();
    const MergeOutcome outcome = mergeAudit(history, audit);
    const ArchiveRecordList after = history.records();
    fuzzCheck(after.size() - before.size() == outcome.addedEvents,
              "the merge reports the events it added");
    // A join may gain nothing (it closed a gap with records both runs knew), an unchanged one
    // never gains.
    fuzzCheck(outcome.kind != MergeOutcome::Unchanged || outcome.addedEvents == 0,
              "an unchanged history gained nothing");

    const QHash<QByteArray, int> merged = counts(after);
    const QHash<QByteArray, int> known = counts(before);
    const QHash<QByteArray, int> delivered = counts(audit);
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        fuzzCheck(merged.value(it.key()) >= it.value(), "no known record is lost");
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
        fuzzCheck(merged.value(it.key()) >= it.value(), "every delivered record is kept");

    const MergeOutcome again = mergeAudit(history, audit);
    fuzzCheck(again.kind == MergeOutcome::Unchanged && again.addedEvents == 0,
              "the same audit again adds nothing");
    fuzzCheck(history.records() == after, "the same audit again changes nothing");
}

} // namespace

// Input: a chunk byte, a split byte, then 12-byte records (newest first, as the lock delivers
// them). The records before the split make the history, merged as audits of the chunk's size
// (0: all at once), oldest audit first as successive downloads would come; the rest is the new
// audit.
int fuzzHistoryMerge(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int chunk = data[0];
    const ArchiveRecordList records = recordsOf(data + 2, size - 2);
    const int split = std::min<int>(data[1], records.size());

    History history;
    const int step = chunk == 0 ? std::max(1, split) : chunk;
    for (int end = split; end > 0; end -= step) {
        const int start = std::max(0, end - step);
        mergeChecked(history, records.mid(start, end - start));
    }
    const ArchiveRecordList audit = records.mid(split);
    if (audit.isEmpty())
        return 0;
    mergeChecked(history, audit);
    return 1;
}
