/*
 * Tests merging audits into a History with mergeAudit. The table test checks the rendered history
 * and each audit's outcome kind. A second test feeds overlapping windows in several orders and
 * checks that runs already stored keep their records.
 */
#include "ArchiveTestData.h"
#include "archive/HistoryMerge.h"

#include <QtTest>

using namespace ArchiveTestData;

// Registering the vector type lets addColumn and QFETCH carry the expected outcome kinds as a
// column.
Q_DECLARE_METATYPE(QVector<MergeOutcome::Kind>)

// The merge of audits into a lock's history, without any database.
class TestHistoryMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void eachAuditOnceInAnyOrder();
};

void TestHistoryMerge::merge_data()
{
    QTest::addColumn<QStringList>("audits");
    QTest::addColumn<QString>("history");
    QTest::addColumn<QVector<MergeOutcome::Kind>>("outcomes");
    // Each shared MergeCase becomes one data row, named by its name.
    for (const MergeCase& c : mergeCases())
        QTest::newRow(c.name) << c.audits << c.history << c.outcomes;
}

void TestHistoryMerge::merge()
{
    QFETCH(QStringList, audits);
    QFETCH(QString, history);
    QFETCH(QVector<MergeOutcome::Kind>, outcomes);

    History merged;
    QVector<MergeOutcome::Kind> kinds;
    for (const QString& text : audits) {
        const int before = merged.eventCount();
        const MergeOutcome outcome = mergeAudit(merged, audit(text));
        kinds << outcome.kind;
        // The change in event count must equal the reported addedEvents, so outcomes match real
        // insertions.
        QCOMPARE(merged.eventCount() - before, outcome.addedEvents);
    }
    QCOMPARE(render(merged), history);
    QCOMPARE(kinds, outcomes);
}

// Overlapping windows of one lock's log give the one log whatever order they come in; the rows
// already stored never move (positions of surviving runs stay).
void TestHistoryMerge::eachAuditOnceInAnyOrder()
{
    QStringList windows;
    // Five windows start at 1, 6, 11, 16 and 21, each listing 12 numbers in descending order, e.g.
    // "12 11 … 1" up to "32 … 21". Neighbouring windows share 7 numbers.
    for (int start = 1; start <= 21; start += 5) {
        QStringList tokens;
        for (int n = start + 11; n >= start; --n)
            tokens << QString::number(n);
        windows << tokens.join(QLatin1Char(' '));
    }
    QStringList all;
    for (int n = 1; n <= 32; ++n)
        all << QString::number(n);
    // The three orders are ascending, reversed and shuffled.
    const QVector<QVector<int>> orders{{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const QVector<int>& order : orders) {
        History merged;
        for (int i : order) {
            // This copy is the snapshot that the survivor check compares against.
            const History before = merged;
            mergeAudit(merged, audit(windows.at(i)));
            for (const HistoryRun& old : before.runs) {
                for (const HistoryRun& now : merged.runs) {
                    if (now.id != old.id)
                        continue;
                    // Offset of the old records inside the grown run: first position 6 before and
                    // 1 now gives shift 5.
                    const int shift = int(old.firstPosition - now.firstPosition);
                    QCOMPARE(now.records.mid(shift, old.records.size()), old.records);
                }
            }
        }
        // The rendered result is ascending 1…32, although every window is written descending.
        QCOMPARE(render(merged), all.join(QLatin1Char(' ')));
    }
}

QTEST_GUILESS_MAIN(TestHistoryMerge)
#include "tst_historymerge.moc"
