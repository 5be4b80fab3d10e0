/*
 * Drives KeypadExchange over a UsbLink whose bridge is a FakeBridge, so every answer, silence and
 * stop is scripted and every write is counted. Each test opens the keypad link, queues one list of
 * bursts per expected write in bridge.answers, then checks the outcome, the number of writes,
 * whether the link is still open and what is left in keypad.answer(). The rules pinned here are
 * how often a silent or cut request is repeated, when the link is closed, that no bytes of a
 * failed answer survive, how input arriving outside an exchange casts doubt, and how the lock's
 * CRC habit is learned.
 */
#include "link/Frames.h"
#include "link/KeypadExchange.h"
#include "support/FakeBridge.h"

#include <QtTest>

namespace {
// Appends the crc8 of all bytes so far, so the frame passes the CRC check; an 8-byte status
// becomes 9 bytes, a 12-byte event 13.
QByteArray withCrc(QByteArray a)
{
    a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
    return a;
}

// Builds a 16-byte keypad answer: a three-byte header, twelve zero bytes with byte 4 set to 0x87
// or 0x07 by downloadMode (they differ only in the top bit), then the crc8 of those 15 bytes.
QByteArray keypadAnswer(bool downloadMode)
{
    QByteArray a("\x7E\x10\xA4", 3);
    a.append(QByteArray(12, '\0'));
    a[4] = char(downloadMode ? 0x87 : 0x07);
    a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
    return a;
}
} // namespace

// Each slot builds its own bridge, link and exchange, so nothing carries from one test to the
// next.
class TestKeypadExchange : public QObject
{
    Q_OBJECT

private slots:
    // Never the real user's settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void waitingFormWaitsForTheKeypad();
    void stopFlagEndsTheWait();
    void onePassGivesUp();
    void lockRequestRepeatsOnce();
    void shortAnswerIsAskedOnceMore_data();
    void shortAnswerIsAskedOnceMore();
    void oneAnswerPerRequest_data();
    void oneAnswerPerRequest();
    void lockCrc_data();
    void lockCrc();
};

// Six empty answer lists make six silent writes and the seventh write is answered 20 ms later;
// WaitForKeypad keeps going through the silent passes, so seven writes are counted and the link
// stays open.
void TestKeypadExchange::waitingFormWaitsForTheKeypad()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    for (int i = 0; i < 6; ++i)
        bridge.answers.append(QList<FakeBridge::Burst>{}); // three silent passes
    bridge.answers.append({{20, keypadAnswer(true)}});
    std::atomic<bool> stop{false};
    const KeypadContact c = keypad.contactKeypad(KeypadExchange::WaitForKeypad, &stop);
    QCOMPARE(int(c.outcome), int(KeypadContact::Answered));
    QCOMPARE(bridge.written.size(), 7);
    QCOMPARE(c.length, qint64(16));
    // The answer buffer holds the answer that ended the wait, here the download-mode one.
    QVERIFY(keypadDownloadModeOn(keypad.answer(), c.length));
    QVERIFY(keypad.isOpen());
}

// No answers are queued, so every write goes unanswered, and the hook raises the flag during the
// fourth write; the second pass is still finished before the flag is seen, so no fifth request
// goes out.
void TestKeypadExchange::stopFlagEndsTheWait()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    std::atomic<bool> stop{false};
    bridge.onWrite = [&stop](int writes) {
        if (writes == 4)
            stop = true;
    };
    const KeypadContact c = keypad.contactKeypad(KeypadExchange::WaitForKeypad, &stop);
    QCOMPARE(int(c.outcome), int(KeypadContact::Stopped));
    QCOMPARE(bridge.written.size(), 4); // the flag is looked at between passes
    // A stopped wait closes the link, which the bridge records as exactly one close.
    QVERIFY(!keypad.isOpen());
    QCOMPARE(bridge.closed.size(), 1);
}

// OnePass without an answer sends the two requests of one pass, fails with the text built for the
// named worker, and closes the link.
void TestKeypadExchange::onePassGivesUp()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    std::atomic<bool> stop{false};
    const KeypadContact c = keypad.contactKeypad(KeypadExchange::OnePass, &stop);
    QCOMPARE(int(c.outcome), int(KeypadContact::Failed));
    QCOMPARE(c.failure.text("UsersLogWorker"), QStringLiteral("No answer from keypad"));
    QCOMPARE(bridge.written.size(), 2);
    QVERIFY(!keypad.isOpen());
}

// Answers are consumed one per write: silence, the status, then two silences. The first
// lockRequest gets the status on its repeat; the second meets silence twice and gives up, so each
// request is sent at most twice.
void TestKeypadExchange::lockRequestRepeatsOnce()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    const QByteArray status = withCrc(QByteArray("\x81\x09\x28\x10\x05\x01\x04\x00", 8));
    bridge.answers = {QList<FakeBridge::Burst>{},
                      {{30, status}},
                      QList<FakeBridge::Burst>{},
                      QList<FakeBridge::Burst>{}};
    quint8 frame[256];
    const int n = buildGetLockStatus(frame, sizeof frame);
    const LockAnswer first =
        keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength, Frame::lockStatusAnswerMax);
    // Eight status bytes plus the CRC byte added by withCrc.
    QCOMPARE(first.length, qint64(9));
    // Byte 3 of the status is 0x10, so finding 0 there after the failed request shows the buffer
    // was cleared.
    QCOMPARE(keypad.answer()[3], quint8(0x10));
    const LockAnswer second =
        keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength, Frame::lockStatusAnswerMax);
    QVERIFY(!second.ok());
    QCOMPARE(second.failure.text("DownloadAuditWorker"), QStringLiteral("No answer from lock"));
    QCOMPARE(bridge.written.size(), 4);
    QVERIFY(!keypad.isOpen());
    QCOMPARE(keypad.answer()[3], quint8(0)); // nothing of the earlier answer is left
}

// Each row pairs a cut first answer with a second one: a short answer is asked for once more, a
// whole second answer is used, a cut second answer is a communication error and a silent one is no
// answer.
void TestKeypadExchange::shortAnswerIsAskedOnceMore_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<QByteArray>("firstAnswer");
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QString>("message"); // empty: the second answer is used
    const QByteArray status = withCrc(QByteArray("\x81\x09\x28\x10\x05\x01\x04\x00", 8));
    const QByteArray event =
        withCrc(QByteArray("\x81\x43\x18\x03\x0F\x0A\x1E\x00\x05\x01\x00\x00\x00", 13));
    // status.left(7) drops the last status byte and the CRC; the whole status is 9 bytes, the
    // whole event 14.
    QTest::newRow("status cut, then whole") << false << status.left(7) << status << QString();
    QTest::newRow("status cut twice")
        << false << status.left(4) << status.left(7) << QStringLiteral("Communication error");
    QTest::newRow("status cut, then silent")
        << false << status.left(4) << QByteArray() << QStringLiteral("No answer from lock");
    QTest::newRow("event cut, then whole") << true << event.left(7) << event << QString();
    QTest::newRow("event cut twice")
        << true << event.left(7) << event.left(11) << QStringLiteral("Communication error");
}

void TestKeypadExchange::shortAnswerIsAskedOnceMore()
{
    QFETCH(bool, record);
    QFETCH(QByteArray, firstAnswer);
    QFETCH(QByteArray, secondAnswer);
    QFETCH(QString, message);
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    bridge.answers = {{{30, firstAnswer}},
                      secondAnswer.isEmpty() ? QList<FakeBridge::Burst>{}
                                             : QList<FakeBridge::Burst>{{30, secondAnswer}}};
    quint8 frame[256];
    const int n =
        record ? buildNextEvent(frame, sizeof frame) : buildGetLockStatus(frame, sizeof frame);
    const LockAnswer a = record ? keypad.recordRequest(frame, n, Frame::eventAnswerLength)
                                : keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength,
                                                     Frame::lockStatusAnswerMax);
    // Whatever the row, exactly two requests go out: one repeat and no more.
    QCOMPARE(bridge.written.size(), 2);
    if (message.isEmpty()) {
        // Length and buffer are those of the second answer alone, with no bytes of the cut first
        // answer kept in front.
        QCOMPARE(a.length, qint64(secondAnswer.size()));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(keypad.answer()), int(a.length)),
                 secondAnswer);
        QVERIFY(keypad.isOpen());
    } else {
        QVERIFY(!a.ok());
        QCOMPARE(a.failure.text("DownloadAuditWorker"), message);
        QVERIFY(!keypad.isOpen());
        // Nothing of a cut answer is left to be taken for data.
        QCOMPARE(keypad.answer()[0], quint8(0));
        QCOMPARE(keypad.answer()[3], quint8(0));
    }
}

// Lets Burst lists sit in QTest data columns and be fetched.
Q_DECLARE_METATYPE(FakeBridge::Burst)
Q_DECLARE_METATYPE(LockExchange::Verdict)

void TestKeypadExchange::oneAnswerPerRequest_data()
{
    // Two requests: a clean first answer, then the second request's answer as bursts (ms after
    // its write). What the second exchange makes of it, and of the first answer.
    QTest::addColumn<QList<FakeBridge::Burst>>("bursts");
    QTest::addColumn<bool>("movesPointer");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("previousDoubtful");
    QTest::addColumn<int>("length");
    // a and b are 13 bytes with their CRC and differ at bytes 6 and 7, so a copy of one is never
    // taken for the other.
    const QByteArray a =
        withCrc(QByteArray("\x81\x43\x18\x03\x0F\x0A\x1E\x01\x05\x01\x00\x00", 12));
    const QByteArray b =
        withCrc(QByteArray("\x81\x43\x18\x03\x0F\x0A\x1D\x02\x05\x01\x00\x00", 12));
    using B = QList<FakeBridge::Burst>;
    // Two different answers in one window give 26 bytes and Doubtful; the same answer twice is
    // Clean with 13 bytes only when the request moves nothing, and Doubtful with 26 when it moves
    // the pointer.
    QTest::newRow("clean") << B{{30, b}} << true << int(LockExchange::Clean) << false << 13;
    QTest::newRow("two answers run together")
        << B{{30, b}, {50, a}} << true << int(LockExchange::Doubtful) << false << 26;
    QTest::newRow("an answer sent twice, for a request that moves nothing")
        << B{{30, b}, {50, b}} << false << int(LockExchange::Clean) << false << 13;
    QTest::newRow("an answer sent twice, for NextEvent")
        << B{{30, b}, {50, b}} << true << int(LockExchange::Doubtful) << false << 26;
    // Bytes that arrive before the write leave the new answer Clean; they put the previous answer
    // in doubt only for a pointer-moving request. An answer 1 ms after the write is Doubtful and
    // doubts the previous one too.
    QTest::newRow("bytes of the last answer before the request")
        << B{{-5, a.right(4)}, {30, b}} << true << int(LockExchange::Clean) << true << 13;
    QTest::newRow("a copy of the last answer before the request, for NextEvent")
        << B{{-5, a}, {30, b}} << true << int(LockExchange::Clean) << true << 13;
    QTest::newRow("a copy of the last answer before the request, moving nothing")
        << B{{-5, a}, {30, b}} << false << int(LockExchange::Clean) << false << 13;
    QTest::newRow("an earlier answer arriving at once")
        << B{{1, a}} << true << int(LockExchange::Doubtful) << true << 13;
}

// Input is drained before each request, and what came then puts the answer before in doubt;
// an answer too long for one, or one already on its way, is never read at fixed positions.
void TestKeypadExchange::oneAnswerPerRequest()
{
    QFETCH(QList<FakeBridge::Burst>, bursts);
    QFETCH(bool, movesPointer);
    QFETCH(int, verdict);
    QFETCH(bool, previousDoubtful);
    QFETCH(int, length);
    // No read mode is set here, so the link's default applies.
    FakeBridge bridge;
    UsbLink link(&bridge);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    const QByteArray a =
        withCrc(QByteArray("\x81\x43\x18\x03\x0F\x0A\x1E\x01\x05\x01\x00\x00", 12));
    const auto request = movesPointer ? KeypadExchange::Request::MovesPointer
                                      : KeypadExchange::Request::MovesNothing;
    quint8 frame[16];
    const int n = buildNextEvent(frame, sizeof frame);
    // A frame counts as whole from 12 bytes on, so 12 of the 13 bytes of a or b already satisfy
    // it.
    const auto whole = [](const quint8*, qint64 got) { return got >= 12; };
    // Three answers first, so that the typical time of an answer is known.
    for (int i = 0; i < 3; ++i) {
        // Each warm-up answer comes 30 ms after its write, and all three must be Clean.
        bridge.answers = {{{30, a}}};
        QCOMPARE(int(keypad.askLock(frame, n, whole, Frame::recordAnswerMax, request).verdict),
                 int(LockExchange::Clean));
    }
    // Bursts before the write arrive while the last exchange's window is over.
    QList<FakeBridge::Burst> later;
    for (const FakeBridge::Burst& burst : bursts) {
        if (burst.atMs < 0)
            bridge.line.schedule(bridge.line.nowUs + 1000, burst.bytes);
        else
            later.append(burst);
    }
    // Moving the clock 5 ms on makes the scheduled bytes arrive 4 ms before the request is
    // written, after the last exchange has ended.
    bridge.line.nowUs += 5000;
    bridge.answers = {later};
    const LockExchange e = keypad.askLock(frame, n, whole, Frame::recordAnswerMax, request);
    QCOMPARE(int(e.verdict), verdict);
    QCOMPARE(e.previousDoubtful, previousDoubtful);
    QCOMPARE(int(e.length), length);
}

void TestKeypadExchange::lockCrc_data()
{
    // Answers to a request that moves nothing (the status), in order; the CRC decision after
    // them and whether the last answer was taken.
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("decision");
    QTest::addColumn<int>("requests");
    const QByteArray s = withCrc(QByteArray("\x81\x09\x28\x10\x05\x01\x04\x00", 8));
    QByteArray flipped = s;
    // Flipping bit 0x10 of byte 4 keeps the length but breaks the CRC.
    flipped[4] = char(flipped.at(4) ^ 0x10);
    const QByteArray plain = s.left(8) + char(0x77); // a lock without a CRC
    using L = QList<QByteArray>;
    // Three answers with a CRC decide Sent; answers without one need a fourth request before
    // NotSent is decided.
    QTest::newRow("three with a CRC") << L{s, s, s} << int(KeypadExchange::LockCrc::Sent) << 3;
    QTest::newRow("without a CRC: asked once more to tell")
        << L{plain, plain, plain, plain} << int(KeypadExchange::LockCrc::NotSent) << 4;
    // A garbled answer is asked for again both before and after the decision, which costs one more
    // write than answers taken.
    QTest::newRow("a garbled first answer is asked again")
        << L{flipped, s, s, s} << int(KeypadExchange::LockCrc::Sent) << 4;
    QTest::newRow("once sent, a garbled answer is asked again")
        << L{s, s, s, flipped, s} << int(KeypadExchange::LockCrc::Sent) << 5;
}

void TestKeypadExchange::lockCrc()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, decision);
    QFETCH(int, requests);
    FakeBridge bridge;
    UsbLink link(&bridge);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    for (const QByteArray& a : answers)
        bridge.answers.append({{30, a}});
    quint8 frame[16];
    const int n = buildGetLockStatus(frame, sizeof frame);
    int taken = 0;
    // One lockRequest per turn until every queued answer is consumed; a repeated request eats a
    // second answer, so requests counts writes, not turns.
    while (!bridge.answers.isEmpty()) {
        const LockAnswer answer =
            keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength, Frame::lockStatusAnswerMax);
        QVERIFY(answer.ok());
        ++taken;
        // A taken answer is whole and, once the lock is known to send one, has its CRC.
        if (keypad.lockCrc() == KeypadExchange::LockCrc::Sent)
            QVERIFY(answerCrcValid(keypad.answer(), answer.length));
    }
    QCOMPARE(int(keypad.lockCrc()), decision);
    QCOMPARE(bridge.written.size(), requests);
    QVERIFY(taken >= 3);
}

// Runs the tests under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestKeypadExchange)
#include "tst_keypadexchange.moc"
