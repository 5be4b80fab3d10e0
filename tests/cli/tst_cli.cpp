/*
 * Runs the corvatex-audit-cli tool as a child process against audit files built byte by byte here,
 * and checks its standard output, standard error and exit code. initTestCase writes six fixtures
 * into a temporary folder. They are a lock file, a copy whose event block no longer matches its
 * MD5 digest, and four key files whose Dallas image holds keypad events, nothing, a tag the tool
 * rejects, or a header byte that breaks the page check. Each test goes through runCli, which first
 * replaces the tool's settings file under a temporary XDG data home, then starts the tool in that
 * folder with TZ set to UTC. run is table-driven from run_data, while exportFiles, lockInfo and
 * keyInfo check written files and the info command.
 */
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "audit/IniSettings.h"
#include "support/TestHome.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Encodes v as four bytes, least significant first, the form the lock file uses for block lengths:
// 64 gives 40 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// Builds one 12-byte event record: four leading bytes shared by every record, then day, hour,
// minute, second, event code and user, then two zero bytes. lockRecord(28, 14, 5, 9, 5, 7) is the
// row the tests expect as 28/03/2021 14.05.09, User 07, Bolt open, 5.
QByteArray lockRecord(quint8 day, quint8 hour, quint8 minute, quint8 second, quint8 code,
                      quint8 user)
{
    const quint8 r[12] = {0x81, 0x02, 21, 3, day, hour, minute, second, code, user, 0, 0};
    return QByteArray(reinterpret_cast<const char*>(r), 12);
}

// Prefixes the label's UTF-16 code units, in host byte order, with one byte holding their byte
// count. The 19-character timestamp label gives a prefix of 38 followed by 38 bytes, and an empty
// QString gives the single byte 0.
QByteArray labelBytes(const QString& label)
{
    QByteArray bytes(reinterpret_cast<const char*>(label.utf16()), label.size() * 2);
    return char(bytes.size()) + bytes;
}

// A lock audit file laid out by hand: kind 2, version 2, label, five blocks, PC time, digest of
// the event block, time-change block.
QByteArray lockFile(bool tamper)
{
    // Four records, newest first. The third (code 1, user 60) appears only when AuditType=0, as
    // the Manager's Valid code row, and the fourth (code 104) prints through optionRow.
    QByteArray events = lockRecord(28, 14, 5, 9, 5, 7) + lockRecord(28, 14, 1, 0, 17, 9) +
                        lockRecord(28, 14, 0, 0, 1, 60) + lockRecord(27, 9, 0, 0, 104, 0);
    // Config block of 64 zero bytes apart from the four set below; the users row expects exactly
    // the two installed entries marked here.
    QByteArray config(64, '\0');
    config[1] = char(0x60);  // user 3 installed, code and key
    config[40] = char(0x05); // master installed, code only
    config[59] = char(0x16); // expiration 6 months, disabling 1 month
    config[63] = 3;
    const QByteArray status("\x12\x05\x01\x04\x00", 5);
    const QByteArray keypad("\x00\x00\x00\x01\x05\x00\x00\x00\x00\x00\x00\x00", 12);
    // Identity block: 36 zero bytes with the text copied at offset 6. lockInfo expects serial
    // 12345678, lock name LO"K,1 and version 1.05 from it, and the quote and comma in the name
    // force the tool to quote that CSV field.
    QByteArray identity(36, '\0');
    const QByteArray text("12345678\r\nLO\"K,1xx1.05");
    std::memcpy(identity.data() + 6, text.constData(), std::size_t(text.size()));
    QByteArray timeChanges(64, '\0');

    // The digest is taken before tampering, so the tampered file still carries the digest of the
    // original events.
    const QByteArray digest = QCryptographicHash::hash(events, QCryptographicHash::Md5);
    // Index 8 is the event code of the first record: 5 becomes 6, the stored digest no longer
    // matches, and the tool answers File not valid with exit code 3.
    if (tamper)
        events[8] = char(6);
    // Kind and version bytes, then the label with its one-byte length.
    QByteArray file("\x02\x02", 2);
    file += labelBytes(QStringLiteral("28/03/2021 14.05.09"));
    // Each of the five blocks is written as its little-endian length followed by its bytes, in
    // this fixed order.
    for (const QByteArray& block : {events, config, status, keypad, identity})
        file += le32(quint32(block.size())) + block;
    // After the blocks come six PC time bytes, then the 16-byte MD5 digest with no length prefix,
    // then the 64-byte time-change block with its length. Being all zero, that block holds no
    // time-change record, which the daylight-saving row relies on.
    file += QByteArray("\x15\x06\x01\x0f\x04\x05", 6) + digest + le32(64) + timeChanges;
    return file;
}

// Unlike le32, writes the low 32 bits of value most significant first: 1 gives 00 00 00 01.
QByteArray seconds(qint64 value)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(value) >> (24 - 8 * i)) & 0xFF);
    return b;
}

// Selects what keyFile places after the 32 leading zero bytes of the key payload.
enum class KeyContent
{
    KeypadEvents,
    Empty,
    BadTag,
    BadPage
};

// Builds a key audit file. buildDallasImage turns the payload into an image, and the file holds
// two header bytes, an empty label, the image bytes with no length prefix, six PC time bytes and
// the MD5 digest of the image bytes.
QByteArray keyFile(KeyContent content)
{
    QByteArray payload(32, '\0');
    if (content == KeyContent::KeypadEvents || content == KeyContent::BadPage) {
        // t counts the seconds from 2000-01-01 00:00 UTC to 2021-03-28 14:05:09 UTC, the time the
        // first keypad row is expected to show.
        const qint64 t = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)
                             .secsTo(QDateTime(QDate(2021, 3, 28), QTime(14, 5, 9), Qt::UTC));
        // Two 6-byte records, each a big-endian time followed by two bytes. The first, stamped t,
        // prints as Wrong try, 245, and the second, stamped 0, prints with both dates blank as the
        // Manager's Entered 'Keypad check' function, 53.
        const QByteArray records =
            seconds(t) + QByteArray("\xf5\x00", 2) + seconds(0) + QByteArray("\x35\x3c", 2);
        // The byte after the zero counts the '~' plus the 12 record bytes, so it is 13.
        payload += QByteArray("\x00\x41", 2) + char(0) + char(1 + records.size()) + '~' + records;
    } else if (content == KeyContent::BadTag) {
        // A tag the tool refuses: the users command on this key ends with Dallas key data error
        // and exit code 4.
        payload += QByteArray("\x00\x5a\x00\x00", 4);
    }
    // Sixteen more zero bytes close the payload for every content kind. Empty therefore holds 48
    // zero bytes, which the tool reports as an empty key while still printing the column row with
    // exit code 0.
    payload += QByteArray(16, '\0');

    DallasImageBytes image;
    buildDallasImage(payload, image);
    if (content == KeyContent::BadPage)
        image[5] ^= 0x02; // a header byte: the page fails its check, the data still decodes
    // The digest below covers these bytes after any header change, so the file's own digest still
    // matches and only the page check fails.
    const QByteArray imageBytes(reinterpret_cast<const char*>(image.data()), int(image.size()));

    QByteArray file("\x01\x02", 2);
    file += labelBytes(QString()) + imageBytes + QByteArray("\x15\x06\x01\x0f\x04\x05", 6) +
            QCryptographicHash::hash(imageBytes, QCryptographicHash::Md5);
    return file;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void run_data();
    void run();
    void exportFiles_data();
    void exportFiles();
    void lockInfo();
    void keyInfo();

private:
    // exitCode stays -1, and out and err stay empty, when the tool times out or does not exit
    // normally, so every comparison on such a run fails.
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Result runCli(const QStringList& arguments, const QStringList& settings);
    void writeFile(const QString& name, const QByteArray& bytes);

    // Lives for the whole run, so the fixtures written in initTestCase serve every test.
    QTemporaryDir m_dir;
};

// Writes bytes to name inside m_dir; a failed open or a short write fails the check.
void TestCli::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestCli::initTestCase()
{
    // Test mode points QStandardPaths at test locations in this process, away from the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    writeFile(QStringLiteral("lock.caud"), lockFile(false));
    writeFile(QStringLiteral("tampered.caud"), lockFile(true));
    writeFile(QStringLiteral("key.caud"), keyFile(KeyContent::KeypadEvents));
    writeFile(QStringLiteral("emptykey.caud"), keyFile(KeyContent::Empty));
    writeFile(QStringLiteral("badtag.caud"), keyFile(KeyContent::BadTag));
    writeFile(QStringLiteral("badpage.caud"), keyFile(KeyContent::BadPage));
}

// arguments go to the tool unchanged; settings are key=value strings stored in the tool's settings
// file before it starts.
TestCli::Result TestCli::runCli(const QStringList& arguments, const QStringList& settings)
{
    // The tool reads the settings file under XDG_DATA_HOME: give it one of our own.
    const QString dataHome = m_dir.filePath(QStringLiteral("data"));
    const QString iniPath = TestHome::toolSettingsFile(dataHome);
    // Removing the file on each call keeps one row's settings from reaching the next; an empty
    // list leaves no file at all, which is the no-settings case.
    QFile::remove(iniPath);
    if (!settings.isEmpty()) {
        IniSettings ini(iniPath);
        // The key is the text before the first '=' and the value is everything after it, so a
        // value may itself contain '='.
        for (const QString& pair : settings)
            ini.setValue(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }

    QProcess process;
    QProcessEnvironment env = TestHome::toolEnvironment(dataHome);
    // UTC keeps the printed dates independent of the host's time zone.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    // Relative names such as lock.caud and the export targets resolve inside m_dir.
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), arguments);
    Result result;
    // Waits at most 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestCli::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // Column row of the events command; the daylight-saving row shows that --marked adds a DST
    // mark column.
    const QByteArray header("#,Device,Date,Date with DST,User,Event,Event ID\n");
    // Event 104 prints its option text in the User column; each row appends this tail after its
    // two date columns.
    const QByteArray optionRow(",Option 00 (Remote override/Remote disable opening),"
                               "Option changed,104\n");

    // With no settings file the code 1 record is left out, so the 27/03 record becomes row 3.
    QTest::newRow("events, no settings: simple audit")
        << QStringList{"events", "lock.caud"} << QStringList{} << 0
        << header +
               "1,Lock,28/03/2021 14.05.09,28/03/2021 14.05.09,User 07,Bolt open,5\n"
               "2,Lock,28/03/2021 14.01.00,28/03/2021 14.01.00,User 09,User installed,17\n"
               "3,Lock,27/03/2021 09.00.00,27/03/2021 09.00.00" +
               optionRow
        << QByteArray();
    // DateFormat=1 and HourFormat=1 give month-first dates on a 12-hour clock; AuditType=0 brings
    // in the code 1 record as row 3, Manager, Valid code.
    QTest::newRow("events from the settings file")
        << QStringList{"events", "lock.caud"}
        << QStringList{"DateFormat=1", "HourFormat=1", "AuditType=0"} << 0
        << header +
               "1,Lock,03/28/2021 02.05.09 PM,03/28/2021 02.05.09 PM,User 07,Bolt open,5\n"
               "2,Lock,03/28/2021 02.01.00 PM,03/28/2021 02.01.00 PM,User 09,User installed,17\n"
               "3,Lock,03/28/2021 02.00.00 PM,03/28/2021 02.00.00 PM,Manager,Valid code,1\n"
               "4,Lock,03/27/2021 09.00.00 AM,03/27/2021 09.00.00 AM" +
               optionRow
        << QByteArray();
    // Command-line formats win over the file, while AuditType=0 from the file still applies, as
    // row 3 shows.
    QTest::newRow("options override the settings file")
        << QStringList{"events", "--date-format", "0", "--hour-format", "0", "lock.caud"}
        << QStringList{"DateFormat=1", "HourFormat=1", "AuditType=0"} << 0
        << header +
               "1,Lock,28/03/2021 14.05.09,28/03/2021 14.05.09,User 07,Bolt open,5\n"
               "2,Lock,28/03/2021 14.01.00,28/03/2021 14.01.00,User 09,User installed,17\n"
               "3,Lock,28/03/2021 14.00.00,28/03/2021 14.00.00,Manager,Valid code,1\n"
               "4,Lock,27/03/2021 09.00.00,27/03/2021 09.00.00" +
               optionRow
        << QByteArray();
    // A value that is not a number acts as if AuditType were absent, giving the same output as
    // with no settings.
    QTest::newRow("unreadable setting counts as missing")
        << QStringList{"events", "lock.caud"} << QStringList{"AuditType=full"} << 0
        << header +
               "1,Lock,28/03/2021 14.05.09,28/03/2021 14.05.09,User 07,Bolt open,5\n"
               "2,Lock,28/03/2021 14.01.00,28/03/2021 14.01.00,User 09,User installed,17\n"
               "3,Lock,27/03/2021 09.00.00,27/03/2021 09.00.00" +
               optionRow
        << QByteArray();
    // No time-change record: every row lacks a clock reference and is marked; rows inside the
    // last-Sunday-of-March window move by an hour.
    QTest::newRow("events with a daylight-saving rule, marked")
        << QStringList{"events", "--dst", "4,0,2,4,0,9,0,2", "--marked", "lock.caud"}
        << QStringList{} << 0
        << QByteArray("#,Device,Date,Date with DST,User,Event,Event ID,DST mark\n"
                      "1,Lock,28/03/2021 14.05.09,28/03/2021 15.05.09,User 07,Bolt open,5,yes\n"
                      "2,Lock,28/03/2021 14.01.00,28/03/2021 15.01.00,User 09,User installed,17,"
                      "yes\n"
                      "3,Lock,27/03/2021 09.00.00,27/03/2021 09.00.00") +
               optionRow.chopped(1) + ",yes\n"
        << QByteArray();
    // Seven values instead of eight: exit code 2, with the rejected value echoed.
    QTest::newRow("bad daylight-saving rule")
        << QStringList{"events", "--dst", "4,0,2,4,0,9,0", "lock.caud"} << QStringList{} << 2
        << QByteArray() << QByteArray("Invalid value for --dst: 4,0,2,4,0,9,0\n");
    // The workbook cannot be written into a folder that does not exist: exit code 6.
    QTest::newRow("export to a folder that does not exist")
        << QStringList{"export", "--xlsx", "missing/dir/out.xlsx", "lock.caud"} << QStringList{}
        << 6 << QByteArray() << QByteArray("Unable to export the audit\n");
    // Giving neither --xlsx nor --pdf is a usage error with exit code 2.
    QTest::newRow("export needs one target")
        << QStringList{"export", "lock.caud"} << QStringList{} << 2 << QByteArray()
        << QByteArray("Give exactly one of --xlsx OUT and --pdf OUT.\n");
    // Only the two users marked as installed in the config block are listed, master first.
    QTest::newRow("users") << QStringList{"users", "lock.caud"} << QStringList{} << 0
                           << QByteArray("User,Status,Opening mode\n"
                                         "Master,Installed,Code only\n"
                                         "User 03,Installed,Code and Dallas key\n")
                           << QByteArray();
    // A keypad event older than everything else is kept, at the end.
    QTest::newRow("key with keypad events")
        << QStringList{"events", "key.caud"} << QStringList{} << 0
        << header + "1,Keypad,28/03/2021 14.05.09,28/03/2021 14.05.09,,Wrong try,245\n"
                    "2,Keypad,,,Manager,Entered 'Keypad check' function,53\n"
        << QByteArray();
    // The flipped header bit gives CRC error on standard error, yet the rows match those from
    // key.caud and the exit code is 0.
    QTest::newRow("key page check fails")
        << QStringList{"events", "badpage.caud"} << QStringList{} << 0
        << header + "1,Keypad,28/03/2021 14.05.09,28/03/2021 14.05.09,,Wrong try,245\n"
                    "2,Keypad,,,Manager,Entered 'Keypad check' function,53\n"
        << QByteArray("CRC error\n");
    // A key with no data prints only the column row, plus a message and exit code 0.
    QTest::newRow("empty key") << QStringList{"events", "emptykey.caud"} << QStringList{} << 0
                               << header << QByteArray("The Dallas audit key is empty\n");
    QTest::newRow("key data error") << QStringList{"users", "badtag.caud"} << QStringList{} << 4
                                    << QByteArray() << QByteArray("Dallas key data error\n");
    // The digest mismatch built by lockFile(true) ends the command with exit code 3 and no output.
    QTest::newRow("changed event block") << QStringList{"events", "tampered.caud"} << QStringList{}
                                         << 3 << QByteArray() << QByteArray("File not valid\n");
    // A file that cannot be read gives exit code 2, with the name echoed as given.
    QTest::newRow("missing file") << QStringList{"info", "missing.caud"} << QStringList{} << 2
                                  << QByteArray() << QByteArray("Cannot read file: missing.caud\n");
    // A port named by its path joins the interface list; one that will not open ends the
    // command as the window's message does, whatever the system's reason.
    QTest::newRow("port path not there")
        << QStringList{"download", "--port", "missing-port", "-o", "out.caud"} << QStringList{} << 5
        << QByteArray() << QByteArray("Unable to open USB interface\n");
    QTest::newRow("port path not a serial port")
        << QStringList{"download", "--port", "lock.caud", "-o", "out.caud"} << QStringList{} << 5
        << QByteArray() << QByteArray("Unable to open USB interface\n");
    // write-key with --yes fails the same way when its port cannot be opened.
    QTest::newRow("programmer path not there")
        << QStringList{"write-key", "--yes", "--port", "missing-port"} << QStringList{} << 5
        << QByteArray() << QByteArray("Unable to open USB interface\n");
    QTest::newRow("bad option value")
        << QStringList{"events", "--audit-type", "x", "lock.caud"} << QStringList{} << 2
        << QByteArray() << QByteArray("Invalid value for --audit-type: x\n");
}

// Output and error text are compared before the exit code, so a failure first shows the text that
// differs.
void TestCli::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, settings);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const Result result = runCli(arguments, settings);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

// The tool gets the target name out with no suffix. Each row names the file it should write and
// the bytes it must start with: PK for the zip container of a workbook, %PDF- for a PDF.
void TestCli::exportFiles_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("workbook, suffix added") << "--xlsx"
                                            << "out.xlsx" << QByteArray("PK");
    QTest::newRow("report, suffix added") << "--pdf"
                                          << "out.pdf" << QByteArray("%PDF-");
}

void TestCli::exportFiles()
{
    QFETCH(QString, option);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    // The daylight-saving rule is passed so that exports run with a DST rule as well.
    const Result result =
        runCli({"export", option, "out", "--dst", "4,0,2,4,0,9,0,2", "lock.caud"}, {});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QFile file(m_dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the leading bytes are checked, which is enough to tell the written format.
    QVERIFY(file.read(magic.size()) == magic);
}

void TestCli::lockInfo()
{
    const Result result = runCli({"info", "lock.caud"}, {});
    QCOMPARE(result.exitCode, 0);
    // The lock name is quoted with its inner quote doubled, as CSV needs for a field holding a
    // quote or a comma.
    const QByteArray expected("Lock name:,\"LO\"\"K,1\"\n"
                              "Serial number:,12345678\n"
                              "Lock version:,1.05\n"
                              "Keypad version:,1.05\n"
                              "Active configuration:,03\n"
                              "Time delay:,12\n"
                              "Open window:,05\n"
                              "Standard users in dual mode:,No\n"
                              "Override users in dual mode:,No\n"
                              "Override users:,Yes\n"
                              "First override user:,10\n"
                              "Code expiration:,6 months\n"
                              "Code disabling:,1 month\n"
                              "Closing time:,0 seconds\n"
                              "Bolt open alarm:,No\n"
                              "Input configuration:,Remote block\n"
                              "Output configuration:,Silent alarm\n"
                              "Buzzer muted:,Yes\n"
                              "Date format:,dd/mm/yyyy\n"
                              "Silent alarm:,No\n"
                              "ERC:,No\n"
                              "Manager management:,No\n"
                              "Keypad date/time at audit download:,28/03/2021 14.05.09\n"
                              "PC date/time at audit download:,01/06/2021 15.04.05\n");
    QCOMPARE(result.out, expected);
}

void TestCli::keyInfo()
{
    const Result result = runCli({"info", "key.caud"}, {});
    QCOMPARE(result.exitCode, 0);
    // Only the last two lines are checked: for this key file the keypad time is blank and the PC
    // time reads Not available. On failure the whole output is printed.
    QVERIFY2(result.out.endsWith("Keypad date/time at audit download:,\n"
                                 "PC date/time at audit download:,Not available\n"),
             result.out.constData());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
