// What the download dialog says while the events come: the bar's measure and the rate line;
// and the time left of a key transfer.

#include "dialogs/DallasKeyDialog.h"
#include "dialogs/DownloadProgress.h"

#include <QtTest>

class TestDownloadProgress : public QObject
{
    Q_OBJECT

private slots:
    // The C locale keeps expected texts such as "8.0 events/s" the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void measure_data();
    void measure();
    void detail_data();
    void detail();
    void duration_data();
    void duration();
    void keyTimeLeft_data();
    void keyTimeLeft();
};

void TestDownloadProgress::measure_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("format");
    const QString percent = QStringLiteral("%p%");
    const QString atMost = QStringLiteral("%v of at most %m");
    // No asked count and an expected count of 0 give a total of 0, so the bar falls back to the
    // limit and shows "400 of at most 5666".
    QTest::newRow("all, archive knows nothing")
        << 5666 << false << 0 << 400 << 0 << 5666 << 400 << atMost;
    // An asked count becomes the total: 125 of 500 shows as 25%.
    QTest::newRow("count asked") << 500 << true << 0 << 125 << 500 << 500 << 125 << percent;
    QTest::newRow("asked count wins over the archive")
        << 500 << true << 3000 << 125 << 500 << 500 << 125 << percent;
    // Without an asked count, the archive's expected 2000 becomes the total.
    QTest::newRow("all, archive's count")
        << 5666 << false << 2000 << 500 << 2000 << 2000 << 500 << percent;
    // The lock logged more since its last download: the bar never claims the end early.
    QTest::newRow("more than the archive knew")
        << 5666 << false << 2000 << 2100 << 2101 << 2101 << 2100 << percent;
    // The archive's 9000 is capped at the limit of 5666.
    QTest::newRow("archive's count above the limit")
        << 5666 << false << 9000 << 10 << 5666 << 5666 << 10 << percent;
}

void TestDownloadProgress::measure()
{
    QFETCH(int, limit);
    QFETCH(bool, asked);
    QFETCH(int, expected);
    QFETCH(int, received);
    DownloadProgress progress(limit, asked);
    progress.setExpected(expected);
    // The elapsed and reading times are fixed at 10000 and 9000 ms; these rows check only the bar.
    progress.update(received, 10000, 9000);
    QTEST(progress.total(), "total");
    QTEST(progress.barMaximum(), "maximum");
    QTEST(progress.barValue(), "value");
    QTEST(progress.barFormat(), "format");
}

void TestDownloadProgress::detail_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("received");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("readingMs");
    QTest::addColumn<QString>("text");
    // Three events in 1.5 s give no rate, so only the elapsed time shows.
    QTest::newRow("too soon for a rate")
        << true << 3 << qint64(1500) << qint64(500) << QStringLiteral("0:01 elapsed");
    // 8 events/s over the reading; 500 asked, 400 to go: 50 s.
    QTest::newRow("asked: time left")
        << true << 100 << qint64(15000) << qint64(12500)
        << QStringLiteral("8.0 events/s, 0:15 elapsed, about 0:50 left");
    // Without an asked count there is no total, so no time left is given.
    QTest::newRow("no total: no time left") << false << 100 << qint64(15000) << qint64(12500)
                                            << QStringLiteral("8.0 events/s, 0:15 elapsed");
}

void TestDownloadProgress::detail()
{
    QFETCH(bool, asked);
    QFETCH(int, received);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, readingMs);
    DownloadProgress progress(500, asked);
    progress.update(received, elapsedMs, readingMs);
    QTEST(progress.detailText(), "text");
}

void TestDownloadProgress::duration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << QStringLiteral("0:00");
    // 754 s is 12 minutes and 34 seconds.
    QTest::newRow("minutes") << qint64(754) << QStringLiteral("12:34");
    // Hours appear only once reached, and the minutes are then padded to two digits.
    QTest::newRow("hours") << qint64(3 * 3600 + 5 * 60 + 9) << QStringLiteral("3:05:09");
}

void TestDownloadProgress::duration()
{
    QFETCH(qint64, seconds);
    QTEST(DownloadProgress::duration(seconds), "text");
}

void TestDownloadProgress::keyTimeLeft_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    // No estimate is given at 0%, within the first second, or at 100%.
    QTest::newRow("nothing done yet") << 0 << qint64(5000) << QString();
    QTest::newRow("first second") << 40 << qint64(900) << QString();
    // 25% in 10 s puts the whole transfer at 40 s, so 30 s are left.
    QTest::newRow("a quarter in 10 s") << 25 << qint64(10000) << QStringLiteral("About 0:30 left");
    QTest::newRow("done") << 100 << qint64(40000) << QString();
}

void TestDownloadProgress::keyTimeLeft()
{
    QFETCH(int, percent);
    QFETCH(qint64, elapsedMs);
    QTEST(DallasKeyDialog::timeLeftText(percent, elapsedMs), "text");
}

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "tst_downloadprogress.moc"
