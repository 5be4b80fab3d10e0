/*
 * Checks the frame layer with no device attached. It covers the CRC-8 routine against fixed
 * values, each request builder byte for byte along with its refusal of a buffer that is too small,
 * and the CRC check on answers. It also covers how lock answers are sorted into records, end of
 * log, failures and cut-short answers, the keypad download flag, and the zero fill when copying
 * from a short answer. Each data-driven test keeps its rows in a _data slot and reads them back
 * with QFETCH.
 */
#include "link/Frames.h"
#include "link/KeypadExchange.h"

#include <QtTest>

#include <cstring>
#include <functional>

using Builder = std::function<int(quint8*, int)>;
// Registration lets a builder sit in a QTest column and come back through QFETCH; std::function
// lets plain builders and lambdas that bind an address or index share one column.
Q_DECLARE_METATYPE(Builder)

namespace {
// Each int is cut to one byte, so rows can spell frames as lists of byte values.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
const quint8* u8(const QByteArray& a)
{
    return reinterpret_cast<const quint8*>(a.constData());
}
} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValues_data();
    void crcCheckValues();
    void builders_data();
    void builders();
    void answerCrc_data();
    void answerCrc();
    void classification_data();
    void classification();
    void recordAnswer_data();
    void recordAnswer();
    void downloadMode();
    void shortAnswerReadsZero();
};

void TestFrames::crcCheckValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("crc");
    // The empty row shows that crc8 of no bytes is not zero, so a change to how the CRC starts or
    // finishes shows up here.
    QTest::newRow("empty") << QByteArray() << 0x15;
    QTest::newRow("abc") << QByteArray("abc") << 0x3D;
    QTest::newRow("123456789") << QByteArray("123456789") << 0x1D;
}

void TestFrames::crcCheckValues()
{
    QFETCH(QByteArray, input);
    QFETCH(int, crc);
    QCOMPARE(int(crc8(u8(input), input.size())), crc);
}

void TestFrames::builders_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("GetKeypadStatus")
        << Builder(buildGetKeypadStatus) << bytes({0x7E, 0x04, 0xA4, 0x91});
    QTest::newRow("GetLockStatus")
        << Builder(buildGetLockStatus) << bytes({0x01, 0x04, 0x28, 0x0E});
    QTest::newRow("GetLockConfig")
        << Builder(buildGetLockConfig) << bytes({0x01, 0x04, 0x89, 0xFF});
    QTest::newRow("GetLockIdentity")
        << Builder(buildGetLockIdentity) << bytes({0x01, 0x04, 0x23, 0x2E});
    QTest::newRow("ReadRecord 00 00")
        << Builder([](quint8* o, int c) { return buildReadRecord(o, c, 0x00, 0x00); })
        << bytes({0x01, 0x06, 0x6D, 0x00, 0x00, 0xDF});
    QTest::newRow("ReadRecord FE 00")
        << Builder([](quint8* o, int c) { return buildReadRecord(o, c, 0xFE, 0x00); })
        << bytes({0x01, 0x06, 0x6D, 0xFE, 0x00, 0x9A});
    QTest::newRow("NextEvent") << Builder(buildNextEvent) << bytes({0x01, 0x04, 0x7D, 0xEA});
    QTest::newRow("GetUsersLogEntry 0")
        << Builder([](quint8* o, int c) { return buildGetUsersLogEntry(o, c, 0); })
        << bytes({0x01, 0x05, 0x2C, 0x00, 0x8F});
    QTest::newRow("KeyPresence") << Builder(buildKeyPresence) << bytes({0x03, 0x06, 0x9B});
    QTest::newRow("ReadKeyBlock 0000")
        << Builder([](quint8* o, int c) { return buildReadKeyBlock(o, c, 0x0000); })
        << bytes({0x06, 0x04, 0x00, 0x00, 0x20, 0x1F});

    // The write frame: length 38, command, address high/low, count, 32 data bytes, CRC.
    quint8 data[32];
    // The data bytes run 0xA0 to 0xBF, so a shifted or reversed copy would not match.
    for (int i = 0; i < 32; ++i)
        data[i] = quint8(0xA0 + i);
    QByteArray write = bytes({38, 0x05, 0x1F, 0xE0, 0x20});
    write.append(reinterpret_cast<const char*>(data), 32);
    // The expected CRC is computed with crc8 itself over the 37 bytes before it, so this row
    // checks the layout, while crcCheckValues pins the CRC.
    write.append(char(crc8(u8(write), write.size())));
    // The lambda captures the array by copy, so it is still valid when the row runs later.
    QTest::newRow("WriteKeyBlock 1FE0")
        << Builder([data](quint8* o, int c) { return buildWriteKeyBlock(o, c, 0x1FE0, data, 32); })
        << write;
}

void TestFrames::builders()
{
    QFETCH(Builder, build);
    QFETCH(QByteArray, expected);

    quint8 out[256];
    // The 0xCC fill lets untouched bytes be told apart from written ones.
    std::memset(out, 0xCC, sizeof out);
    QCOMPARE(build(out, 256), expected.size());
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), expected.size()), expected);
    // The byte just past the returned length must still hold the fill, so a builder that writes
    // beyond its frame fails.
    QCOMPARE(out[expected.size()], quint8(0xCC));

    // One byte short: nothing written, length 0.
    std::memset(out, 0xCC, sizeof out);
    // With a capacity one less than the frame, every builder must return 0 and leave all 256 bytes
    // untouched, so its capacity check has to come before any write.
    QCOMPARE(build(out, expected.size() - 1), 0);
    for (quint8 b : out)
        QCOMPARE(b, quint8(0xCC));
}

void TestFrames::answerCrc_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("valid");
    // This lone byte equals crc8 of no bytes, so it would pass a bare last-byte check; it must
    // still fail, as must the two-byte row.
    QTest::newRow("1 byte") << bytes({0x15}) << false;
    QTest::newRow("2 bytes, crc of first") << bytes({0x00, crc8(nullptr, 0)}) << false;
    // A frame from buildGetKeypadStatus passes, so requests and answers share the same trailing
    // crc8; raising its last byte by one fails.
    QTest::newRow("request frame") << bytes({0x7E, 0x04, 0xA4, 0x91}) << true;
    QTest::newRow("last byte off") << bytes({0x7E, 0x04, 0xA4, 0x92}) << false;
}

void TestFrames::answerCrc()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, valid);
    QCOMPARE(answerCrcValid(u8(answer), answer.size()), valid);
}

void TestFrames::classification_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("result");
    // classifyLockAnswer gives 0 for the kinds 0x43 and 0xAC, and 2 for end of log (kind 0x80, or
    // 0x16 with status 2). Any other 0x16 answer gives its status, with 0x83 as 131, and 3 covers
    // an unknown kind or a missing byte.
    QTest::newRow("0x43 record") << bytes({0x81, 0x43, 0x18}) << 0;
    QTest::newRow("0xAC record") << bytes({0x81, 0xAC, 0x18}) << 0;
    QTest::newRow("0x80 no more") << bytes({0x81, 0x80, 0x00}) << 2;
    QTest::newRow("0x16 status 2 = no more") << bytes({0x81, 0x16, 0x02}) << 2;
    QTest::newRow("0x16 status 5") << bytes({0x81, 0x16, 0x05}) << 5;
    QTest::newRow("0x16 status 0x83") << bytes({0x81, 0x16, 0x83}) << 131;
    QTest::newRow("0x16 without status") << bytes({0x81, 0x16}) << 3;
    QTest::newRow("other kind") << bytes({0x81, 0x44, 0x00}) << 3;
    QTest::newRow("1 byte") << bytes({0x81}) << 3;
}

void TestFrames::classification()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, result);
    QCOMPARE(classifyLockAnswer(u8(answer), answer.size()), result);
}

void TestFrames::recordAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("recordLength");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");

    const int event = Frame::eventAnswerLength;
    const int timeChange = Frame::timeChangeAnswerLength;
    QByteArray record = bytes({0x81, 0x43, 24, 3, 15, 10, 30, 0, 5, 1, 0, 0, 0, 0});
    // This copy of the record has kind 0x16 and status 5; at full length it counts as a record,
    // while status 1 fails.
    QByteArray status5 = record;
    status5[1] = char(0x16);
    status5[2] = char(0x05);
    QTest::newRow("record") << record << event << int(RecordResult::Record) << QString();
    QTest::newRow("status 5 is a record")
        << status5 << event << int(RecordResult::Record) << QString();
    QTest::newRow("no more") << bytes({0x81, 0x80, 0x00, 0x00}) << event
                             << int(RecordResult::NoMoreRecords) << QString();
    QTest::newRow("status 2") << bytes({0x81, 0x16, 0x02, 0x00}) << event
                              << int(RecordResult::NoMoreRecords) << QString();
    // QByteArray(record) copies first because replace changes its object in place; only the first
    // byte becomes 0x82, which is a failure rather than a cut.
    QTest::newRow("first byte") << QByteArray(record).replace(0, 1, "\x82") << event
                                << int(RecordResult::Failure) << "Communication error";
    QTest::newRow("status 1") << bytes({0x81, 0x16, 0x01, 0x00}) << event
                              << int(RecordResult::Failure) << "Communication error";
    QTest::newRow("bad kind") << bytes({0x81, 0x10, 0x01, 0x00}) << event
                              << int(RecordResult::Failure) << "Communication error";
    QTest::newRow("lock error 131") << bytes({0x81, 0x16, 0x83, 0x00}) << event
                                    << int(RecordResult::Failure) << "Lock error 131";
    // Cut short: not an answer; the request is asked once more (KeypadExchange::recordRequest).
    QTest::newRow("event cut short")
        << record.left(11) << event << int(RecordResult::CutShort) << "Communication error";
    // The same 14 bytes are judged by the length asked for: 10 bytes complete a time-change record
    // and 9 cut it short, while 11 still cut an event record short.
    QTest::newRow("time change whole")
        << record.left(10) << timeChange << int(RecordResult::Record) << QString();
    QTest::newRow("time change cut short")
        << record.left(9) << timeChange << int(RecordResult::CutShort) << "Communication error";
    // An answer that ends before its kind or status byte is cut short, not failed.
    QTest::newRow("kind cut off") << record.left(1) << event << int(RecordResult::CutShort)
                                  << "Communication error";
    QTest::newRow("status cut off")
        << bytes({0x81, 0x16}) << event << int(RecordResult::CutShort) << "Communication error";
    // An end-of-log answer is whole with just its two header bytes, unlike the status answer in
    // the row above.
    QTest::newRow("short no more is whole")
        << bytes({0x81, 0x80}) << event << int(RecordResult::NoMoreRecords) << QString();
}

void TestFrames::recordAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, recordLength);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const RecordResult r = classifyRecordAnswer(u8(answer), answer.size(), recordLength);
    QCOMPARE(int(r.kind), kind);
    // Only Failure and CutShort carry a message; every other kind is compared with an empty
    // string.
    const bool failed = r.kind == RecordResult::Failure || r.kind == RecordResult::CutShort;
    QCOMPARE(failed ? r.failure.text("DownloadAuditWorker") : QString(), message);
}

void TestFrames::downloadMode()
{
    const QByteArray on = bytes({0x7E, 0x10, 0xA4, 0x00, 0x80});
    const QByteArray off = bytes({0x7E, 0x10, 0xA4, 0x00, 0x7F});
    QVERIFY(keypadDownloadModeOn(u8(on), on.size()));
    QVERIFY(!keypadDownloadModeOn(u8(off), off.size()));
    // The two frames differ only at byte 4; a length of 4 leaves that byte outside the answer, so
    // the flag reads off.
    QVERIFY(!keypadDownloadModeOn(u8(on), 4)); // byte 4 not received
}

void TestFrames::shortAnswerReadsZero()
{
    const QByteArray answer = bytes({0x81, 0x28, 0x00, 0x11, 0x22});
    quint8 block[5];
    std::memset(block, 0xCC, sizeof block);
    // Copying 5 bytes from offset 3 of a 5-byte answer finds only 0x11 and 0x22; the other three
    // become zero rather than staying 0xCC.
    copyAnswerBytes(block, 5, u8(answer), answer.size(), 3);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(block), 5), bytes({0x11, 0x22, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
