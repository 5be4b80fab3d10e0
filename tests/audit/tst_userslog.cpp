/*
 * Checks UsersLog, which handles a lock's log of user installations in two stages. First, single
 * answers are inspected (classTable, entryAnswerMarked, entryAnswerComplete,
 * answerMeansUnsupported) and packed by storeRecord into an 8-byte record. Then decode turns a
 * buffer of such records into 64 rows of user, installer and date. Several tests pass an answer
 * length shorter than a buffer holding leftover bytes, to show that nothing past that length is
 * read.
 */
#include "audit/UsersLog.h"

#include <QtTest>

#include <array>
#include <cstring>

class TestUsersLog : public QObject
{
    Q_OBJECT

private slots:
    void classTable_data();
    void classTable();
    void storeRecord_data();
    void storeRecord();
    void unsupported_data();
    void unsupported();
    void entryAnswerComplete_data();
    void entryAnswerComplete();
    void installerName_data();
    void installerName();
    void decodeRows();
    void decodeDates_data();
    void decodeDates();
    void decodeShortBuffer();
};

void TestUsersLog::classTable_data()
{
    QTest::addColumn<QByteArray>("characters");
    QTest::addColumn<int>("answerLength");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedClass");

    // The listed characters have classes: '0' and 'B' give 0, 'C' gives 1, '5' and '7' give 2, and
    // '4' and '6' give 3. Other characters, such as 'c' and NUL, give -1.
    QTest::newRow("0 is class 0") << QByteArray("0") << 159 << 0 << 0;
    QTest::newRow("B is class 0") << QByteArray("B") << 159 << 0 << 0;
    QTest::newRow("C is class 1") << QByteArray("C") << 159 << 0 << 1;
    QTest::newRow("5 is class 2") << QByteArray("5") << 159 << 0 << 2;
    QTest::newRow("7 is class 2") << QByteArray("7") << 159 << 0 << 2;
    QTest::newRow("4 is class 3") << QByteArray("4") << 159 << 0 << 3;
    QTest::newRow("6 is class 3") << QByteArray("6") << 159 << 0 << 3;
    QTest::newRow("lower-case has none") << QByteArray("c") << 159 << 0 << -1;
    QTest::newRow("NUL has none") << QByteArray(1, '\0') << 159 << 0 << -1;
    // The character for position p sits at classCharacterOffset + p and is read only while that
    // index lies inside the answer. Length 159 reaches position 103, length 158 does not, and
    // length 56 ends before position 1.
    QTest::newRow("last position read") << QByteArray("5") << 159 << 103 << 2;
    QTest::newRow("answer ends before position") << QByteArray("5") << 158 << 103 << -1;
    QTest::newRow("answer ends right at position") << QByteArray("5") << 56 << 1 << -1;
}

void TestUsersLog::classTable()
{
    QFETCH(QByteArray, characters);
    QFETCH(int, answerLength);
    QFETCH(int, position);
    QFETCH(int, expectedClass);

    // Leftover '5' characters fill the whole buffer beyond the answer's end: they must not count.
    std::array<quint8, 256> answer;
    answer.fill('5');
    // Every other byte is '5', class 2, so a character read past answerLength would turn an
    // expected -1 into 2.
    answer[std::size_t(UsersLog::classCharacterOffset + position)] = quint8(characters.at(0));
    const auto classes = UsersLog::classTable(answer.data(), answerLength);
    QCOMPARE(classes[std::size_t(position)], expectedClass);
}

void TestUsersLog::storeRecord_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("userClass");
    QTest::addColumn<QByteArray>("expected");

    // An entry answer is 0x81, the kind 0x43, then year, month, day, hour, minute and second, then
    // the marker and installer. storeRecord moves the last two to the front and reverses the date,
    // so 14 03 05 becomes 05 03 14.
    const QByteArray full = QByteArray::fromHex("81 43 14 03 05 0A 14 1E 55 3C 00 00");
    QTest::newRow("entry") << full << 0 << QByteArray::fromHex("55 3C 05 03 14 0A 14 1E");
    // An empty answer, kind 0x80, stores marker 0x12 for class 2 or 3 and 0x80 for class 0 or no
    // class, with the other seven bytes zero.
    QTest::newRow("empty class 2") << QByteArray::fromHex("81 80 00 00") << 2
                                   << QByteArray::fromHex("12 00 00 00 00 00 00 00");
    QTest::newRow("empty class 3")
        << QByteArray::fromHex("81 80") << 3 << QByteArray::fromHex("12 00 00 00 00 00 00 00");
    QTest::newRow("empty class 0") << QByteArray::fromHex("81 80 00 00 00 00 00 00 00 00") << 0
                                   << QByteArray::fromHex("80 00 00 00 00 00 00 00");
    QTest::newRow("empty no class")
        << QByteArray::fromHex("81 80") << -1 << QByteArray::fromHex("80 00 00 00 00 00 00 00");
    // Bytes past the answer's end read as zero, not as the 0xEE left in the buffer. A one-byte
    // answer gives a record of zeros even for class 2.
    QTest::newRow("short entry reads zeros") << QByteArray::fromHex("81 43 14 03 05") << 0
                                             << QByteArray::fromHex("00 00 05 03 14 00 00 00");
    QTest::newRow("one byte") << QByteArray::fromHex("81") << 2
                              << QByteArray::fromHex("00 00 00 00 00 00 00 00");
}

void TestUsersLog::storeRecord()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, userClass);
    QFETCH(QByteArray, expected);

    // The answer buffer still holds an earlier, longer answer beyond the new one's end.
    std::array<quint8, 256> buffer;
    buffer.fill(0xEE);
    std::memcpy(buffer.data(), answer.constData(), std::size_t(answer.size()));
    quint8 record[UsersLog::recordSize];
    // The record is preset to 0xCC, so each of its eight bytes must be written for the comparison
    // to pass.
    std::memset(record, 0xCC, sizeof record);
    UsersLog::storeRecord(record, buffer.data(), answer.size(), userClass);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(record), UsersLog::recordSize), expected);
}

void TestUsersLog::unsupported_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("expected");
    // A third byte of 0x8A means unsupported. The buffer is filled with 0x8A, so the two-byte
    // answer would match only if byte 2 were read past its length.
    QTest::newRow("8A") << QByteArray::fromHex("81 16 8A 00") << true;
    QTest::newRow("8A at end") << QByteArray::fromHex("81 16 8A") << true;
    QTest::newRow("entry") << QByteArray::fromHex("81 43 14 03") << false;
    QTest::newRow("too short") << QByteArray::fromHex("81 16") << false;
}

void TestUsersLog::unsupported()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, expected);
    std::array<quint8, 8> buffer;
    buffer.fill(0x8A);
    std::memcpy(buffer.data(), answer.constData(), std::size_t(answer.size()));
    QCOMPARE(UsersLog::answerMeansUnsupported(buffer.data(), answer.size()), expected);
}

void TestUsersLog::entryAnswerComplete_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("complete");
    // An entry answer is complete at ten bytes, while an empty or unsupported answer needs three.
    // An answer not starting with 0x81 is unmarked yet counts as complete.
    const QByteArray entry = QByteArray::fromHex("81 43 18 03 05 0A 14 00 01 3C");
    QTest::newRow("entry") << entry << true << true;
    QTest::newRow("entry one byte short") << entry.left(9) << true << false;
    QTest::newRow("empty") << QByteArray::fromHex("81 80 00") << true << true;
    QTest::newRow("empty without byte 2") << QByteArray::fromHex("81 80") << true << false;
    QTest::newRow("unsupported") << QByteArray::fromHex("81 16 8A") << true << true;
    QTest::newRow("kind only") << QByteArray::fromHex("81 16") << true << false;
    QTest::newRow("no marker") << QByteArray::fromHex("18 43 18") << false << true;
}

void TestUsersLog::entryAnswerComplete()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, marked);
    QFETCH(bool, complete);
    const auto* bytes = reinterpret_cast<const quint8*>(answer.constData());
    QCOMPARE(UsersLog::entryAnswerMarked(bytes, answer.size()), marked);
    QCOMPARE(UsersLog::entryAnswerComplete(bytes, answer.size()), complete);
}

void TestUsersLog::installerName_data()
{
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("installer");
    QTest::addColumn<QString>("expected");
    // The marker decides first: 0x80 gives "No log" and 0x12 gives the setup installer, whatever
    // byte 1 holds. For any other marker, 0 included, byte 1 names the installer.
    QTest::newRow("no log") << 0x80 << 7 << "No log";
    QTest::newRow("setup whatever byte 1") << 0x12 << 60 << "Corvatex Setup";
    QTest::newRow("manager") << 0 << 60 << "Manager";
    QTest::newRow("manager 2") << 0x55 << 61 << "Manager 02";
    QTest::newRow("manager 3") << 0x55 << 62 << "Manager 03";
    QTest::newRow("master") << 0x55 << 80 << "Master";
    QTest::newRow("master 2") << 0x55 << 81 << "Master 02";
    QTest::newRow("erc 1") << 0x55 << 98 << "ERC 1 user";
    QTest::newRow("erc 2") << 0x55 << 99 << "ERC 2 user";
    // Installer numbers 1 to 59 and 63 to 79 are users shown in two digits; 60 to 62 are managers,
    // 80 and 81 masters, and 98 and 99 ERC users. Any other value, 0 included, gives an empty
    // name.
    QTest::newRow("user 1") << 0x55 << 1 << "User 01";
    QTest::newRow("user 7") << 0x55 << 7 << "User 07";
    QTest::newRow("user 59") << 0x55 << 59 << "User 59";
    QTest::newRow("user 63") << 0x55 << 63 << "User 63";
    QTest::newRow("user 79") << 0x55 << 79 << "User 79";
    QTest::newRow("zero") << 0x55 << 0 << "";
    QTest::newRow("82") << 0x55 << 82 << "";
    QTest::newRow("85") << 0x55 << 85 << "";
    QTest::newRow("97") << 0x55 << 97 << "";
    QTest::newRow("100") << 0x55 << 100 << "";
    QTest::newRow("255") << 0x55 << 255 << "";
}

void TestUsersLog::installerName()
{
    QFETCH(int, marker);
    QFETCH(int, installer);
    QFETCH(QString, expected);
    const quint8 record[8] = {quint8(marker), quint8(installer), 0, 0, 0, 0, 0, 0};
    QCOMPARE(UsersLog::installerName(record), expected);
}

void TestUsersLog::decodeRows()
{
    // Starts from a zeroed buffer with marker 0x80 in each of the first entryCount records; only
    // records 0, 5 and 60 change after that.
    std::array<quint8, 1024> buffer{};
    for (int u = 0; u < UsersLog::entryCount; ++u)
        buffer[std::size_t(u * 8)] = 0x80;
    buffer[60 * 8] = 0x12;
    buffer[5 * 8] = 0x01;
    buffer[5 * 8 + 1] = 99;
    buffer[0 * 8] = 0x01; // record 0 is never shown
    buffer[0 * 8 + 1] = 60;

    const auto rows = UsersLog::decode(buffer.data(), buffer.size(), 0, 0);
    // Row 0 reads record 60 and rows 5 to 63 read records 1 to 59, so user u is row u + 4. Rows 1
    // to 4 carry the labels of the other two managers and the two masters.
    QCOMPARE(rows.size(), 64);
    QCOMPARE(rows[0].user, QStringLiteral("Manager"));
    QCOMPARE(rows[0].installedBy, QStringLiteral("Corvatex Setup"));
    QCOMPARE(rows[1].user, QStringLiteral("Manager 02"));
    QCOMPARE(rows[2].user, QStringLiteral("Manager 03"));
    QCOMPARE(rows[3].user, QStringLiteral("Master"));
    QCOMPARE(rows[4].user, QStringLiteral("Master 02"));
    QCOMPARE(rows[5].user, QStringLiteral("User 01"));
    QCOMPARE(rows[5].installedBy, QStringLiteral("No log"));
    QCOMPARE(rows[9].user, QStringLiteral("User 05"));
    // Record 5's installer byte 99 names the ERC 2 user, even with marker 0x01.
    QCOMPARE(rows[9].installedBy, QStringLiteral("ERC 2 user"));
    QCOMPARE(rows[63].user, QStringLiteral("User 59"));
    QCOMPARE(UsersLog::headers(),
             QStringList(
                 {QStringLiteral("User"), QStringLiteral("Installed by"), QStringLiteral("Date")}));
}

void TestUsersLog::decodeDates_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("hourFormat");
    QTest::addColumn<QString>("expected");
    // record bytes: marker, installer, day, month, year-2000, hour, minute, second
    QTest::newRow("year 2000 shown")
        << QByteArray::fromHex("01 3C 05 01 00 0A 14 1E") << 0 << 0 << "05/01/2000 10.20.30";
    // Hour 0x0F is 15, shown as 03 with PM when hourFormat is 1, and dateFormat 1 puts the month
    // first. Year byte 0 still gives a date in 2000.
    QTest::newRow("12 hours") << QByteArray::fromHex("01 3C 05 01 18 0F 04 00") << 0 << 1
                              << "05/01/2024 03.04.00 PM";
    QTest::newRow("month first") << QByteArray::fromHex("01 3C 05 01 18 0F 04 00") << 1 << 0
                                 << "01/05/2024 15.04.00";
    // A day of 0 gives no date, while a marker of 0x80 still gets one.
    QTest::newRow("no day no date")
        << QByteArray::fromHex("01 3C 00 01 18 0F 04 00") << 0 << 0 << "";
    QTest::newRow("no log with date")
        << QByteArray::fromHex("80 00 05 01 18 0F 04 00") << 0 << 0 << "05/01/2024 15.04.00";
    // Day 0x1F of month 2 and hour 0x19 cannot form a real date or time, so both leave the date
    // empty.
    QTest::newRow("impossible date")
        << QByteArray::fromHex("01 3C 1F 02 18 0F 04 00") << 0 << 0 << "";
    QTest::newRow("impossible time")
        << QByteArray::fromHex("01 3C 01 02 18 19 04 00") << 0 << 0 << "";
}

void TestUsersLog::decodeDates()
{
    QFETCH(QByteArray, record);
    QFETCH(int, dateFormat);
    QFETCH(int, hourFormat);
    QFETCH(QString, expected);
    std::array<quint8, 1024> buffer{};
    // The record goes into record slot 60, which row 0 reads.
    std::memcpy(buffer.data() + 60 * 8, record.constData(), 8);
    const auto rows = UsersLog::decode(buffer.data(), buffer.size(), dateFormat, hourFormat);
    QCOMPARE(rows[0].date, expected);
}

void TestUsersLog::decodeShortBuffer()
{
    // A buffer that holds only the first records: the missing ones read as zero.
    std::array<quint8, 16> buffer;
    buffer.fill(0x80);
    // decode is told the buffer holds 16 bytes, only two records, and still returns 64 rows.
    const auto rows = UsersLog::decode(buffer.data(), buffer.size(), 0, 0);
    QCOMPARE(rows.size(), 64);
    QCOMPARE(rows[5].installedBy, QStringLiteral("No log")); // record 1, inside the buffer
    QCOMPARE(rows[6].installedBy, QString());                // record 2, beyond it
}

QTEST_GUILESS_MAIN(TestUsersLog)
#include "tst_userslog.moc"
