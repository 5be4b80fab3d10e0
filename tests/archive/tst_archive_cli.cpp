/*
 * Runs the command-line tool as a child process against archives and audit files in one temporary
 * folder, checking its standard output, its messages on standard error and its exit code. runCli
 * starts the program, waits up to a minute and collects both streams as UTF-8. saveAudit writes
 * lock audit files from test records, and fleetArchive builds the fleet archive once with the
 * Archive class, caching its path in m_fleet. Some tests first edit an archive through a raw
 * SQLite connection. The expected codes are 0 on success, 1 for mismatches found by verify, 2 for
 * wrong usage, 3 for unusable input files, and 7 for archive failures such as an unreadable file
 * or an unknown lock.
 */
#include "ArchiveTestData.h"
#include "ToolOutput.h"
#include "archive/Archive.h"
#include "audit/AuditFile.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiveTestData;

namespace {

// The result of one run. exitCode stays -1 when the program did not finish, so any expected code
// then fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), arguments);
    Run run;
    // waitForFinished also returns false when the program could not start; in both cases out and
    // err stay empty.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// corvatex-audit-cli archive: import, locks and events over an SQLite archive.
class TestArchiveCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importAndList();
    void historyWithGap_data();
    void historyWithGap();
    void importsOldestFirst();
    void fleetSearch_data();
    void fleetSearch();
    void fleetRowsAsHistory();
    void userNames();
    void failures_data();
    void failures();
    void damagedPage_data();
    void damagedPage();
    void verify_data();
    void verify();
    void roles_data();
    void roles();
    void password_data();
    void password();

private:
    // Returns the path of the saved file, or an empty string when saving failed, which callers
    // check.
    QString saveAudit(const QString& name, const QString& serial, const QString& records,
                      const QDateTime& pcTime = QDateTime());

    QString fleetArchive();

    QTemporaryDir m_dir;
    // Empty until fleetArchive first succeeds.
    QString m_fleet;
    // The example audit that several tests import; its serial SN1234 appears in the expected
    // output.
    QString m_example = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
};

// Every test writes into m_dir, so a folder that could not be made fails the run at its start.
void TestArchiveCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestArchiveCli::saveAudit(const QString& name, const QString& serial,
                                  const QString& records, const QDateTime& pcTime)
{
    const auto store = lockStore(serial, audit(records));
    // An invalid pcTime keeps the download PC time that lockStore set.
    if (pcTime.isValid())
        store->lockInfo.downloadPcTime = pcTime;
    const QString path = m_dir.filePath(name);
    AuditFile file;
    // Saved under the label "label".
    if (!file.save(path, *store, QStringLiteral("label")))
        return QString();
    return path;
}

void TestArchiveCli::importAndList()
{
    const QString archive = m_dir.filePath(QStringLiteral("list.sqlite"));
    // The example is named twice in one command; the second time it adds no event.
    const Run imported = runCli({QStringLiteral("archive"), QStringLiteral("import"), m_example,
                                 m_example, QStringLiteral("--archive"), archive});
    QCOMPARE(imported.exitCode, 0);
    // One CSV row per file, in the order imported, giving the lock, the count of new events and
    // the result.
    QCOMPARE(imported.out, QStringLiteral("File,Lock,New events,Result\n"
                                          "%1,SN1234,3,imported\n"
                                          "%1,SN1234,0,already in the archive\n")
                               .arg(m_example));

    // The lock table gives one row per lock: serial, name, firmware, event count, first and last
    // event, and last download.
    const Run locks =
        runCli({QStringLiteral("archive"), QStringLiteral("locks"), QStringLiteral("--archive"),
                archive, QStringLiteral("--date-format"), QStringLiteral("0"),
                QStringLiteral("--hour-format"), QStringLiteral("0")});
    QCOMPARE(locks.exitCode, 0);
    QCOMPARE(locks.out,
             QStringLiteral("Serial number,Lock name,Firmware,Events,First event,Last event,Last "
                            "download\n"
                            "SN1234,LOCK01,1.05,3,13/06/2021 08.30.15,15/06/2021 10.20.30,"
                            "15/06/2021 10.25.00\n"));

    // The history of one audit is that audit's full events table.
    const QStringList format{QStringLiteral("--date-format"), QStringLiteral("1"),
                             QStringLiteral("--hour-format"), QStringLiteral("1")};
    // Both runs take the same format options, so their outputs can be compared as text.
    const Run events =
        runCli(QStringList{QStringLiteral("archive"), QStringLiteral("events"),
                           QStringLiteral("SN1234"), QStringLiteral("--archive"), archive} +
               format);
    // The same file's events table, read directly from the file with --audit-type 0.
    const Run table = runCli(QStringList{QStringLiteral("events"), m_example,
                                         QStringLiteral("--audit-type"), QStringLiteral("0")} +
                             format);
    QCOMPARE(events.exitCode, 0);
    QCOMPARE(table.exitCode, 0);
    // The archive's history of SN1234 must match it exactly.
    QCOMPARE(events.out, table.out);
}

void TestArchiveCli::historyWithGap_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QStringList>("rows"); // "#,Event" of each row
    // Rows come newest first: the later download's two events, a gap row, then the first
    // download's two.
    QTest::newRow("all") << QStringList()
                         << QStringList{QStringLiteral("1,"), QStringLiteral("2,"),
                                        QStringLiteral(",Events missing between these dates"),
                                        QStringLiteral("3,"), QStringLiteral("4,")};
    // Event n is n minutes after 2024-03-01 08:00; 1500 minutes is the next day.
    QTest::newRow("from the second day")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2024-03-02")}
        << QStringList{QStringLiteral("1,"), QStringLiteral("2,"),
                       QStringLiteral(",Events missing between these dates")};
    // Only the first download's two events remain, with the gap row now in front of them;
    // numbering starts from 1 again.
    QTest::newRow("up to the first day")
        << QStringList{QStringLiteral("--to"), QStringLiteral("2024-03-01")}
        << QStringList{QStringLiteral(",Events missing between these dates"), QStringLiteral("1,"),
                       QStringLiteral("2,")};
    // A range that holds no event gives no rows at all, not even a gap row.
    QTest::newRow("a day without events")
        << QStringList{QStringLiteral("--from"), QStringLiteral("2024-04-01"),
                       QStringLiteral("--to"), QStringLiteral("2024-04-02")}
        << QStringList();
}

void TestArchiveCli::historyWithGap()
{
    QFETCH(QStringList, range);
    QFETCH(QStringList, rows);

    // One archive per row.
    const QString archive =
        m_dir.filePath(QStringLiteral("gap-%1.sqlite").arg(QTest::currentDataTag()));
    const QString first =
        saveAudit(QStringLiteral("first.caud"), QStringLiteral("G1"), QStringLiteral("2 1"));
    // The later audit lies a day after the first, so the two share no events and leave a gap
    // between them.
    const QString later =
        saveAudit(QStringLiteral("later.caud"), QStringLiteral("G1"), QStringLiteral("1501 1500"));
    QVERIFY(!first.isEmpty() && !later.isEmpty());
    QCOMPARE(runCli({QStringLiteral("archive"), QStringLiteral("import"), first, later,
                     QStringLiteral("--archive"), archive})
                 .exitCode,
             0);
    const Run events =
        runCli(QStringList{QStringLiteral("archive"), QStringLiteral("events"),
                           QStringLiteral("G1"), QStringLiteral("--archive"), archive} +
               range);
    QCOMPARE(events.exitCode, 0);
    QStringList lines = events.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    // Drops the header line.
    lines.removeFirst();
    QStringList got;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char(','));
        // Every row, gap rows included, has seven cells.
        QCOMPARE(cells.size(), 7);
        // A numbered row is kept as "n,". A gap row, whose number is empty, keeps the text in its
        // sixth cell.
        got << cells.at(0) + QLatin1Char(',') + (cells.at(0).isEmpty() ? cells.at(5) : QString());
    }
    QCOMPARE(got, rows);
}

// Downloads that share no events, named newest first: imported by their PC times, they make
// one history with two gaps, not a cleared lock.
void TestArchiveCli::importsOldestFirst()
{
    const QString archive = m_dir.filePath(QStringLiteral("order.sqlite"));
    const QDateTime day(QDate(2024, 3, 1), QTime(12, 0), Qt::LocalTime);
    // Files are made newest first, with PC times one day apart.
    const QString newest = saveAudit(QStringLiteral("o3.caud"), QStringLiteral("O1"),
                                     QStringLiteral("10 9"), day.addDays(3));
    const QString oldest = saveAudit(QStringLiteral("o1.caud"), QStringLiteral("O1"),
                                     QStringLiteral("2 1"), day.addDays(1));
    const QString middle = saveAudit(QStringLiteral("o2.caud"), QStringLiteral("O1"),
                                     QStringLiteral("6 5"), day.addDays(2));
    // The files are named on the command line in the order newest, oldest, middle.
    const Run imported = runCli({QStringLiteral("archive"), QStringLiteral("import"), newest,
                                 oldest, middle, QStringLiteral("--archive"), archive});
    QCOMPARE(imported.exitCode, 0);
    // Rows come out in PC-time order, so the import sorted the files oldest first.
    QCOMPARE(imported.out, QStringLiteral("File,Lock,New events,Result\n"
                                          "%1,O1,2,imported\n%2,O1,2,imported\n%3,O1,2,imported\n")
                               .arg(oldest, middle, newest));
    const Run events = runCli({QStringLiteral("archive"), QStringLiteral("events"),
                               QStringLiteral("O1"), QStringLiteral("--archive"), archive});
    QCOMPARE(events.exitCode, 0);
    // Event n has code 10 + n: newest first, a gap row between the downloads.
    QStringList ids;
    const QStringList lines = events.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1))
        ids << line.section(QLatin1Char(','), 6, 6);
    QCOMPARE(ids, (QStringList{QStringLiteral("20"), QStringLiteral("19"), QString(),
                               QStringLiteral("16"), QStringLiteral("15"), QString(),
                               QStringLiteral("12"), QStringLiteral("11")}));
}

QString TestArchiveCli::fleetArchive()
{
    // Built on the first call only. Later calls reuse the file, so the tests that share it only
    // read it.
    if (m_fleet.isEmpty()) {
        const QString path = m_dir.filePath(QStringLiteral("fleet.sqlite"));
        Archive archive(path);
        // After a failed open or import, m_fleet stays empty and callers fail on isEmpty.
        if (archive.isOpen() && importFleet(archive))
            m_fleet = path;
    }
    return m_fleet;
}

void TestArchiveCli::fleetSearch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("found");
    // Each FleetCase gives the search options and the expected reduced result.
    for (const FleetCase& c : fleetCases())
        QTest::newRow(c.name) << c.arguments << c.found;
}

// "archive events --all": the events of every lock, newest first, filtered.
void TestArchiveCli::fleetSearch()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    const QString archive = fleetArchive();
    QVERIFY(!archive.isEmpty());
    const Run run =
        runCli(QStringList{QStringLiteral("archive"), QStringLiteral("events"),
                           QStringLiteral("--all"), QStringLiteral("--archive"), archive} +
               arguments);
    QCOMPARE(run.exitCode, 0);
    // The search table puts the serial number in front of the history columns.
    QVERIFY2(run.out.startsWith(QStringLiteral("Serial number,#,Device,Date,Date with DST,User,"
                                               "Event,Event ID\n")),
             qPrintable(run.out));
    // fleetFound reduces the output to the form the case expects.
    QCOMPARE(fleetFound(run.out), found);
}

// Each row of the search is the row of its lock's own history, behind the serial number.
void TestArchiveCli::fleetRowsAsHistory()
{
    const QString archive = fleetArchive();
    QVERIFY(!archive.isEmpty());
    const QStringList common{QStringLiteral("--archive"),     archive,
                             QStringLiteral("--date-format"), QStringLiteral("1"),
                             QStringLiteral("--hour-format"), QStringLiteral("1")};
    const Run all = runCli(
        QStringList{QStringLiteral("archive"), QStringLiteral("events"), QStringLiteral("--all")} +
        common);
    const Run one = runCli(
        QStringList{QStringLiteral("archive"), QStringLiteral("events"), QStringLiteral("F200")} +
        common);
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(one.exitCode, 0);
    // Without the numbers, which count the rows of each answer.
    auto cells = [](const QString& line, int skip) {
        QStringList list = line.split(QLatin1Char(','));
        return list.mid(skip + 1);
    };
    QStringList fromAll;
    for (const QString& line : all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The search header starts with "Serial number," and so is left out.
        if (line.startsWith(QLatin1String("F200,")))
            fromAll << cells(line, 1).join(QLatin1Char(','));
    }
    QStringList fromOne;
    // mid(1) skips the header of the single-lock history.
    for (const QString& line : one.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        fromOne << cells(line, 0).join(QLatin1Char(','));
    // F200 has three events, in the same order and form in both outputs.
    QCOMPARE(fromAll.size(), 3);
    QCOMPARE(fromAll, fromOne);
}

// Names in, out to a file and to the terminal: the same list each way; a bad file changes
// nothing.
void TestArchiveCli::userNames()
{
    const QString archive = m_dir.filePath(QStringLiteral("names.sqlite"));
    const QStringList where{QStringLiteral("--archive"), archive};
    QCOMPARE(
        runCli(QStringList{QStringLiteral("archive"), QStringLiteral("import"), m_example} + where)
            .exitCode,
        0);
    const QStringList names{QStringLiteral("archive"), QStringLiteral("names"),
                            QStringLiteral("SN1234")};

    // Before any import, the list is just its header.
    const Run none = runCli(names + where);
    QCOMPARE(none.exitCode, 0);
    // The history before any names are stored, compared below with the history after.
    const Run before = runCli(
        QStringList{QStringLiteral("archive"), QStringLiteral("events"), QStringLiteral("SN1234")} +
        where);
    QCOMPARE(before.exitCode, 0);
    QCOMPARE(none.out, QStringLiteral("User,Name,Note\n"));

    // A byte order mark, CRLF line ends, a quoted comma, a quoted line break and a UTF-8 accented
    // letter.
    const QByteArray csv("\xEF\xBB\xBFUser,Name,Note\r\n7,\"Rossi, Anna\",Manager\r\n"
                         "12,Jos\xC3\xA9,\"two\nlines\"\r\n");
    const QString in = m_dir.filePath(QStringLiteral("in.csv"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(csv), qint64(csv.size()));
    file.close();
    // The number of names stored is reported on standard error.
    const Run imported = runCli(names + where + QStringList{QStringLiteral("--import"), in});
    QCOMPARE(imported.exitCode, 0);
    QVERIFY2(imported.err.contains(QStringLiteral("Lock SN1234: user names stored: 2.")),
             qPrintable(imported.err));

    const Run shown = runCli(names + where);
    QCOMPARE(shown.exitCode, 0);
    // Shown on the terminal without the mark and with LF line ends, quoting kept where a cell
    // needs it.
    QCOMPARE(shown.out, QString::fromUtf8("User,Name,Note\n7,\"Rossi, Anna\",Manager\n"
                                          "12,Jos\xC3\xA9,\"two\nlines\"\n"));

    const QString out = m_dir.filePath(QStringLiteral("out.csv"));
    QCOMPARE(runCli(names + where + QStringList{QStringLiteral("--export"), out}).exitCode, 0);
    QFile exported(out);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // csv.mid(3) drops the three bytes of the mark; everything else, CRLF included, must come back
    // unchanged.
    QCOMPARE(exported.readAll(), csv.mid(3)); // the same bytes, without the mark

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write("User,Name,Note\n1,Bob,\n300,Eve,\n") > 0);
    file.close();
    const Run refused = runCli(names + where + QStringList{QStringLiteral("--import"), in});
    QCOMPARE(refused.exitCode, 3);
    QVERIFY2(refused.err.contains(QStringLiteral("Line 3: \"300\" is not a user number")),
             qPrintable(refused.err));
    // Nothing from the refused file is stored, not even its valid first row; the list is as
    // before.
    QCOMPARE(runCli(names + where).out, shown.out);

    // The lock's history gains a Name column; its other columns stay as they were.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only user 1 gets a name, and the name holds a comma.
    QVERIFY(file.write("User,Name,Note\n1,\"Ada, the first\",\n") > 0);
    file.close();
    QCOMPARE(runCli(names + where + QStringList{QStringLiteral("--import"), in}).exitCode, 0);
    const QStringList history{QStringLiteral("archive"), QStringLiteral("events"),
                              QStringLiteral("SN1234")};
    const Run named = runCli(history + where);
    QCOMPARE(named.exitCode, 0);
    const QStringList namedLines = named.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList plainLines = before.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same number of lines, and the header gains a Name column at the end.
    QCOMPARE(namedLines.size(), plainLines.size());
    QCOMPARE(namedLines.first(), plainLines.first() + QStringLiteral(",Name"));
    int namedRows = 0;
    for (int line = 1; line < plainLines.size(); ++line) {
        const QString& plain = plainLines.at(line);
        // The fifth cell is the user as the history shows it. Only user 1's rows carry the name,
        // quoted because of its comma, and every other row ends in an empty cell.
        const QString user = plain.section(QLatin1Char(','), 4, 4);
        const QString name =
            user == QLatin1String("User 01") ? QStringLiteral("\"Ada, the first\"") : QString();
        namedRows += name.isEmpty() ? 0 : 1;
        QCOMPARE(namedLines.at(line), plain + QLatin1Char(',') + name);
    }
    // At least one row of the example belongs to user 1, so the named case is actually exercised.
    QVERIFY(namedRows > 0);

    // The report of the audit file names them too, from the archive named; one that cannot be
    // read is said, not passed over.
    const QString pdf = m_dir.filePath(QStringLiteral("named.pdf"));
    // With --archive, the report of the audit file takes its user names from that archive.
    const Run reported = runCli(
        QStringList{QStringLiteral("export"), m_example, QStringLiteral("--pdf"), pdf} + where);
    QCOMPARE(reported.exitCode, 0);
    // pdfText extracts the text of the report for the search.
    const QString report = pdfText(pdf);
    QVERIFY2(report.contains(QStringLiteral("Ada, the first")), qPrintable(report));
    // Neither a missing folder nor a mistyped name in a real one: the latter is not made anew.
    for (const QString& missing : {m_dir.filePath(QStringLiteral("no/such/folder.sqlite")),
                                   m_dir.filePath(QStringLiteral("typo.sqlite"))}) {
        // Both paths must fail with 7 and the message, and the exists check shows the tool did not
        // create an archive there.
        const Run unread =
            runCli(QStringList{QStringLiteral("export"), m_example, QStringLiteral("--pdf"), pdf,
                               QStringLiteral("--archive"), missing});
        QCOMPARE(unread.exitCode, 7);
        QVERIFY2(unread.err.contains(QStringLiteral("were not read from the archive")),
                 qPrintable(unread.err));
        QVERIFY2(!QFile::exists(missing), qPrintable(missing));
    }
}

void TestArchiveCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // An audit file passed where an archive is expected.
    const QString notArchive = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    // %1 is replaced by the temporary folder in failures, since the folder's path is known only
    // when the row runs.
    const QString empty = QStringLiteral("%1/failures.sqlite");
    // An empty message is contained in any text, so rows with QString() check only the exit code.
    QTest::newRow("no action") << QStringList{} << 2 << QString();
    QTest::newRow("unknown action") << QStringList{QStringLiteral("drop")} << 2 << QString();
    QTest::newRow("events without serial")
        << QStringList{QStringLiteral("events")} << 2 << QString();
    QTest::newRow("import without files")
        << QStringList{QStringLiteral("import")} << 2 << QString();
    // A date not in the accepted form is refused with a message naming --from.
    QTest::newRow("bad date") << QStringList{QStringLiteral("events"),
                                             QStringLiteral("X"),
                                             QStringLiteral("--from"),
                                             QStringLiteral("1.2.2024"),
                                             QStringLiteral("--archive"),
                                             empty}
                              << 2 << QStringLiteral("--from");
    // --all and a serial cannot be given together, and search filters such as --alarms need --all.
    QTest::newRow("all with a serial")
        << QStringList{QStringLiteral("events"), QStringLiteral("X"), QStringLiteral("--all")} << 2
        << QString();
    QTest::newRow("search filter without all")
        << QStringList{QStringLiteral("events"), QStringLiteral("X"), QStringLiteral("--alarms")}
        << 2 << QString();
    QTest::newRow("bad event id") << QStringList{QStringLiteral("events"),
                                                 QStringLiteral("--all"),
                                                 QStringLiteral("--event"),
                                                 QStringLiteral("5,x"),
                                                 QStringLiteral("--archive"),
                                                 empty}
                                  << 2 << QStringLiteral("--event");
    // 256 is refused as an event ID, and --user takes no negative number.
    QTest::newRow("event id too big")
        << QStringList{QStringLiteral("events"),    QStringLiteral("--all"),
                       QStringLiteral("--event"),   QStringLiteral("256"),
                       QStringLiteral("--archive"), empty}
        << 2 << QStringLiteral("--event");
    QTest::newRow("bad user") << QStringList{QStringLiteral("events"),    QStringLiteral("--all"),
                                             QStringLiteral("--user"),    QStringLiteral("-1"),
                                             QStringLiteral("--archive"), empty}
                              << 2 << QStringLiteral("--user");
    // A lock the archive does not hold is an archive failure, 7, with its own message.
    QTest::newRow("unknown lock") << QStringList{QStringLiteral("events"), QStringLiteral("NOSUCH"),
                                                 QStringLiteral("--archive"), empty}
                                  << 7 << QStringLiteral("Lock NOSUCH is not in the archive.");
    QTest::newRow("not an archive")
        << QStringList{QStringLiteral("locks"), QStringLiteral("--archive"), notArchive} << 7
        << QStringLiteral("is not a database");
    // A path that holds no valid audit file is given for import: 3.
    QTest::newRow("file not valid")
        << QStringList{QStringLiteral("import"), empty, QStringLiteral("--archive"), empty} << 3
        << QStringLiteral("File not valid");
    QTest::newRow("names without serial") << QStringList{QStringLiteral("names")} << 2 << QString();
    // names takes --import or --export but not both, and events takes neither.
    QTest::newRow("names both ways")
        << QStringList{QStringLiteral("names"),    QStringLiteral("X"),
                       QStringLiteral("--import"), QStringLiteral("a.csv"),
                       QStringLiteral("--export"), QStringLiteral("b.csv")}
        << 2 << QString();
    QTest::newRow("names option on events")
        << QStringList{QStringLiteral("events"), QStringLiteral("X"), QStringLiteral("--export"),
                       QStringLiteral("b.csv")}
        << 2 << QString();
    QTest::newRow("names of unknown lock")
        << QStringList{QStringLiteral("names"), QStringLiteral("NOSUCH"),
                       QStringLiteral("--archive"), empty}
        << 7 << QStringLiteral("Lock NOSUCH is not in the archive.");
    // Expects 3 with "Cannot read", the names file's error, rather than the 7 of the unknown lock.
    QTest::newRow("names file missing")
        << QStringList{QStringLiteral("names"),     QStringLiteral("NOSUCH"),
                       QStringLiteral("--import"),  QStringLiteral("%1/none.csv"),
                       QStringLiteral("--archive"), empty}
        << 3 << QStringLiteral("Cannot read");
}

void TestArchiveCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Puts the temporary folder in place of %1.
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%1"), m_dir.path());
    // Every row runs as a subcommand of archive.
    const Run run = runCli(QStringList{QStringLiteral("archive")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestArchiveCli::damagedPage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("events") << QStringList{QStringLiteral("events"), QStringLiteral("D1")};
    // Searching every lock reads the damaged history too.
    QTest::newRow("search") << QStringList{QStringLiteral("events"), QStringLiteral("--all")};
    // A newer audit of the lock: its merge reads the history first.
    QTest::newRow("import") << QStringList{QStringLiteral("import"),
                                           QStringLiteral("%1/newer.caud")};
}

// One page in the middle of the events overwritten: every command that reads the history says
// so and fails, instead of printing what it read before the page.
void TestArchiveCli::damagedPage()
{
    QFETCH(QStringList, arguments);
    // Enough events for the event table to have a page in the middle that can be overwritten.
    constexpr int events = 3000;
    const QString path =
        m_dir.filePath(QStringLiteral("damaged-%1.sqlite").arg(QTest::currentDataTag()));
    // The records of the stored audit, built with tokens.
    const ArchiveRecordList records = audit(tokens(events - 1, 0));
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        const auto store = lockStore(QStringLiteral("D1"), records);
        QVERIFY2(archive.importAudit(*store, QString(), Archive::File).ok,
                 qPrintable(archive.errorString()));
    }
    // The newer audit is saved as a file before the damage, for the import row to merge.
    QVERIFY(!saveAudit(QStringLiteral("newer.caud"), QStringLiteral("D1"),
                       tokens(events + 9, events - 10))
                 .isEmpty());

    // damageEventPage overwrites one page holding these events.
    QVERIFY(damageEventPage(path, records));

    for (QString& argument : arguments)
        argument.replace(QLatin1String("%1"), m_dir.path());
    // In the import row, %1 becomes the folder that holds newer.caud.
    const Run run = runCli(QStringList{QStringLiteral("archive")} + arguments +
                           QStringList{QStringLiteral("--archive"), path});
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(QLatin1String("could not be read to the end")), qPrintable(run.err));
    // Nothing that could pass for the history: at most the header of an import's table.
    QVERIFY2(run.out.count(QLatin1Char('\n')) <= 1, qPrintable(run.out.left(400)));
}

// Generates main; the slots defined below still belong to the class declared above.
QTEST_GUILESS_MAIN(TestArchiveCli)
#include "tst_archive_cli.moc"

void TestArchiveCli::verify_data()
{
    QTest::addColumn<QString>("edit"); // SQL run on the archive behind its back; empty: none
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the rows after the title row
    QTest::newRow("untouched") << QString() << QStringList() << 0 << QString();
    QTest::newRow("one lock") << QString() << QStringList{QStringLiteral("V1")} << 0 << QString();
    // Deleting the event at position 1 gives exit 1 and one row. The mismatch text holds commas,
    // so it is quoted, and the audit and received cells are empty.
    QTest::newRow("event deleted")
        << QStringLiteral("DELETE FROM archive_event WHERE pos = 1") << QStringList() << 1
        << QStringLiteral("V1,,,\"events of stream 0, segment 0, run 0, position 1: given by the "
                          "audits, but missing\"\n");
    // Naming a lock the archive does not hold gives 7.
    QTest::newRow("unknown lock") << QString() << QStringList{QStringLiteral("V2")} << 7
                                  << QString();
}

// "archive verify": the mismatches as CSV rows, exit status 0 when none, 1 when some, 7 when
// the archive cannot be read.
void TestArchiveCli::verify()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);

    const QString archive =
        m_dir.filePath(QStringLiteral("verify-%1.sqlite").arg(QTest::currentDataTag()));
    // One audit of V1 with three records.
    const QString first =
        saveAudit(QStringLiteral("v1.caud"), QStringLiteral("V1"), QStringLiteral("3 2 1"));
    QCOMPARE(runCli({QStringLiteral("archive"), QStringLiteral("import"), first,
                     QStringLiteral("--archive"), archive})
                 .exitCode,
             0);
    // The edit goes through a separate connection, closed and released before removeDatabase, and
    // done before the tool runs.
    if (!edit.isEmpty()) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(archive);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(edit));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    const Run run = runCli(QStringList{QStringLiteral("archive"), QStringLiteral("verify"),
                                       QStringLiteral("--archive"), archive} +
                           arguments);
    QCOMPARE(run.exitCode, exitCode);
    // For 7, only the message is checked; no table is expected.
    if (exitCode == 7) {
        QVERIFY2(run.err.contains(QLatin1String("is not in the archive")), qPrintable(run.err));
        return;
    }
    QCOMPARE(run.out, QStringLiteral("Lock,Audit,Received,Mismatch\n") + out);
    // The summary on standard error counts one lock and one audit; the mismatch count differs
    // between rows, so it is not compared.
    QVERIFY2(run.err.contains(QLatin1String("Locks checked: 1, audits: 1, mismatches: ")),
             qPrintable(run.err));
}

void TestArchiveCli::roles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("contains"); // in the output, or in the message on a failure
    // Without options, the default role names are used in the statements.
    QTest::newRow("default names")
        << QStringList() << 0
        << QStringLiteral("GRANT INSERT ON archive_event TO \"corvatex_technician\";\n");
    QTest::newRow("own names")
        << QStringList{QStringLiteral("--technician-role"), QStringLiteral("service_team")} << 0
        << QStringLiteral("GRANT INSERT, UPDATE ON archive_lock TO \"service_team\";\n");
    // A role name holding a quote is refused rather than written into the statements.
    QTest::newRow("name with a quote")
        << QStringList{QStringLiteral("--reviewer-role"), QStringLiteral("x\"; DROP TABLE y")} << 2
        << QStringLiteral("Invalid value for --reviewer-role");
    // Giving the reviewer the owner's default name would make two roles share a name, which is
    // refused.
    QTest::newRow("one name twice")
        << QStringList{QStringLiteral("--reviewer-role"), QStringLiteral("corvatex_owner")} << 2
        << QStringLiteral("names of their own");
    // --apply with an SQLite archive is refused, since SQLite has no roles.
    QTest::newRow("applied to SQLite")
        << QStringList{QStringLiteral("--apply"), QStringLiteral("--archive"),
                       QStringLiteral("roles.sqlite")}
        << 2 << QStringLiteral("has no roles");
}

// "archive roles" prints the statements (no archive needed) and checks the names it puts in.
void TestArchiveCli::roles()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, contains);

    // A relative archive name in the row becomes a path in the temporary folder.
    const int archiveAt = arguments.indexOf(QStringLiteral("--archive"));
    if (archiveAt >= 0)
        arguments[archiveAt + 1] = m_dir.filePath(arguments.at(archiveAt + 1));
    const Run run =
        runCli(QStringList{QStringLiteral("archive"), QStringLiteral("roles")} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    // On success the text is looked for in the output, on failure in the messages.
    const QString text = exitCode == 0 ? run.out : run.err;
    QVERIFY2(text.contains(contains), qPrintable(text));
}

void TestArchiveCli::password_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The archive address used by the rows that need a PostgreSQL archive.
    const QString server = QStringLiteral("postgresql://anna@db.example/corvatex");
    // The password is read, but storing it fails without a keyring: 7.
    QTest::newRow("no keyring") << server << QByteArray("s3cret-word\n") << 7
                                << QStringLiteral("No keyring is available");
    // An empty line counts as no password: 2.
    QTest::newRow("nothing typed")
        << server << QByteArray("\n") << 2 << QStringLiteral("No password was given");
    // A file name given as the archive is refused, since only a PostgreSQL archive takes a
    // password.
    QTest::newRow("SQLite file") << QStringLiteral("here.sqlite") << QByteArray("s3cret-word\n")
                                 << 2 << QStringLiteral("Only a PostgreSQL archive");
}

// "archive password" reads the password from standard input for the keyring, never writes it
// elsewhere nor shows it; without a keyring (no session bus here) it says so.
void TestArchiveCli::password()
{
    QFETCH(QString, archive);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables no session bus, and so no keyring, can be found, whatever the
    // machine running the test offers.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
                  {QStringLiteral("archive"), QStringLiteral("password"),
                   QStringLiteral("--archive"), archive});
    // The input is written at once and the channel closed, so the tool reads to the end of input
    // instead of waiting.
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    // Both streams are searched together for the message.
    const QString out =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(out.contains(message), qPrintable(out));
    // The password must not appear in either stream.
    QVERIFY(!out.contains(QLatin1String("s3cret-word")));
}
