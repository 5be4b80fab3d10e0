// Repeat downloads through the command-line tool: a lock that gained events since its last visit
// gives only the new ones plus the overlap, and the file written is the full download's.

#include "E2eShownAudit.h"
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QtTest>

#include <memory>

namespace {

const QString cli = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli");
constexpr int lockEvents = 60;

struct CliRun
{
    int exitCode = -1;
    QString errors;
};

CliRun download(const DevsimProcess& sim, const QString& dataHome, const QStringList& args)
{
    QProcess tool;
    tool.setProcessEnvironment(TestHome::toolEnvironment(dataHome));
    tool.start(cli,
               QStringList{QStringLiteral("download"), QStringLiteral("--port"), sim.linkPath()} +
                   args);
    CliRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

class TestE2eRepeat : public QObject
{
    Q_OBJECT

private slots:
    void repeatDownload_data();
    void repeatDownload();

private:
    QTemporaryDir m_dir;
};

void TestE2eRepeat::repeatDownload_data()
{
    // firstEvents: the first visit's count (0 = all).
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("firstEvents");
    QTest::newRow("gained 7") << 7 << 0;
    QTest::newRow("gained nothing") << 0 << 0;
    QTest::newRow("first visit of 30 events") << 7 << 30;
}

void TestE2eRepeat::repeatDownload()
{
    QFETCH(int, gain);
    QFETCH(int, firstEvents);
    QVERIFY(m_dir.isValid());
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QStringList simArgs{"--speed", "50", "--events", QString::number(lockEvents),
                              "--seed",  "4",  "--gain",   QString::number(gain)};

    // The first visit fills a fresh archive; the lock then gains its events.
    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"), simArgs), qPrintable(sim.error()));
    const QString home = m_dir.filePath(tag + QStringLiteral("-home"));
    const QString first = m_dir.filePath(tag + QStringLiteral("-first.caud"));
    const int firstRead = firstEvents > 0 ? firstEvents : lockEvents;
    CliRun run = download(sim, home,
                          {"--events", QString::number(firstEvents), QStringLiteral("-o"), first});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(
                 QStringLiteral("Events from the lock: %1, from the archive: 0").arg(firstRead)),
             qPrintable(run.errors));

    // After a shorter first visit the archive cannot tell whether the lock holds older events
    // than it knows: the lock is read to its end.
    const int fromLock = firstEvents > 0 ? lockEvents + gain : gain + 3;
    int before = sim.eventRequests();
    const QString repeat = m_dir.filePath(tag + QStringLiteral("-repeat.caud"));
    run = download(sim, home, {QStringLiteral("-o"), repeat});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QStringLiteral("Events from the lock: %1, from the archive: %2")
                                     .arg(fromLock)
                                     .arg(lockEvents + gain - fromLock)),
             qPrintable(run.errors));
    // One request more than events when the lock answers that it has no more.
    QCOMPARE(sim.eventRequests() - before, firstEvents > 0 ? fromLock + 1 : fromLock);

    // Now the archive knows where the log begins: the next visit asks for the new events only.
    before = sim.eventRequests();
    const QString third = m_dir.filePath(tag + QStringLiteral("-third.caud"));
    run = download(sim, home, {QStringLiteral("-o"), third});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.errors.contains(QStringLiteral("Events from the lock: %1, from the archive: %2")
                                     .arg(gain + 3)
                                     .arg(lockEvents + gain - 3)),
             qPrintable(run.errors));
    QCOMPARE(sim.eventRequests() - before, gain + 3);
    sim.stop();

    // The same lock at the same state, downloaded in full without any archive: one short visit
    // (one event read) makes it gain the same events.
    DevsimProcess twin;
    QVERIFY2(twin.start(QStringLiteral("keypad"), simArgs), qPrintable(twin.error()));
    const QString otherHome = m_dir.filePath(tag + QStringLiteral("-other"));
    const QString scratch = m_dir.filePath(tag + QStringLiteral("-scratch.caud"));
    QCOMPARE(download(twin, otherHome, {"--full", "--events", "1", "-o", scratch}).exitCode, 0);
    const QString full = m_dir.filePath(tag + QStringLiteral("-full.caud"));
    QCOMPARE(download(twin, otherHome, {"--full", "-o", full}).exitCode, 0);

    const QByteArray expected = E2eShownAudit::eventBlock(full);
    QCOMPARE(expected.size(), 12 * (lockEvents + gain));
    QCOMPARE(E2eShownAudit::eventBlock(repeat), expected);
    // The first visit saw the lock before it gained, the third after it gained again.
    QCOMPARE(E2eShownAudit::eventBlock(first), expected.mid(12 * gain, 12 * firstRead));
    const QByteArray thirdBlock = E2eShownAudit::eventBlock(third);
    QCOMPARE(thirdBlock.size(), 12 * (lockEvents + 2 * gain));
    QCOMPARE(thirdBlock.mid(12 * gain), expected);
}

QTEST_GUILESS_MAIN(TestE2eRepeat)
#include "tst_e2e_repeat.moc"
