/*
 * Checks PartialDownload, built from the number of events kept after an interrupted download. The
 * tests cover whether it offers to keep them, the question it asks, and how keepIn trims an
 * AuditStore's event record buffer. Each test is data-driven, with one row per case.
 */
#include "app/PartialDownload.h"

#include <QtTest>

#include <algorithm>

class TestPartialDownload : public QObject
{
    Q_OBJECT

private slots:
    void question_data();
    void question();
    void keepIn_data();
    void keepIn();
};

void TestPartialDownload::question_data()
{
    QTest::addColumn<int>("eventsKept");
    QTest::addColumn<bool>("canKeep");
    QTest::addColumn<QString>("question");
    // Zero events still produce a question worded the same way, but canKeep is false.
    QTest::newRow("none") << 0 << false << "Keep the 0 events downloaded before the interruption?";
    QTest::newRow("one") << 1 << true << "Keep the 1 events downloaded before the interruption?";
    QTest::newRow("many") << 1234 << true
                          << "Keep the 1234 events downloaded before the interruption?";
}

void TestPartialDownload::question()
{
    QFETCH(int, eventsKept);
    QFETCH(bool, canKeep);
    QFETCH(QString, question);
    const PartialDownload partial(eventsKept);
    QCOMPARE(partial.canKeep(), canKeep);
    QCOMPARE(partial.question(), question);
}

void TestPartialDownload::keepIn_data()
{
    QTest::addColumn<int>("eventsKept");
    QTest::addColumn<int>("bytesKept");
    QTest::newRow("one event") << 1 << 12;
    // Each event record takes twelve bytes: 3 events keep 3 x 12 = 36 bytes, and 5600 events keep
    // 67200.
    QTest::newRow("three events") << 3 << 36;
    QTest::newRow("a full log") << 5600 << 67200;
    // More than the buffer holds: nothing to clear, nothing written past its end.
    QTest::newRow("beyond the buffer") << 6000 << int(AuditStore::eventRecordBufferSize);
}

// The records of the kept events stay; every byte after them is cleared.
void TestPartialDownload::keepIn()
{
    QFETCH(int, eventsKept);
    QFETCH(int, bytesKept);
    auto audit = std::make_unique<AuditStore>();
    auto& records = audit->eventRecordBuffer;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = quint8(i % 251 + 1);
    // auto drops the reference, so this is a copy taken before keepIn runs.
    const auto before = records;

    PartialDownload(eventsKept).keepIn(*audit);
    QVERIFY(std::equal(records.begin(), records.begin() + bytesKept, before.begin()));
    QVERIFY(
        std::all_of(records.begin() + bytesKept, records.end(), [](quint8 b) { return b == 0; }));
}

QTEST_GUILESS_MAIN(TestPartialDownload)
#include "tst_partialdownload.moc"
