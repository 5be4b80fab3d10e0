#include "FakeBridge.h"
#include "Frames.h"
#include "KeypadExchange.h"

#include <QtTest>

namespace {
QByteArray keypadAnswer(bool downloadMode)
{
    QByteArray a("\x7E\x10\xA4", 3);
    a.append(QByteArray(12, '\0'));
    a[4] = char(downloadMode ? 0x87 : 0x07);
    a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
    return a;
}
} // namespace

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
};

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
    QVERIFY(keypadDownloadModeOn(keypad.answer(), c.length));
    QVERIFY(keypad.isOpen());
}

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
    QVERIFY(!keypad.isOpen());
    QCOMPARE(bridge.closed.size(), 1);
}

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

void TestKeypadExchange::lockRequestRepeatsOnce()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(0));
    const QByteArray status("\x81\x09\x28\x10\x05\x01\x04\x00\x00", 9);
    bridge.answers = {QList<FakeBridge::Burst>{},
                      {{30, status}},
                      QList<FakeBridge::Burst>{},
                      QList<FakeBridge::Burst>{}};
    quint8 frame[256];
    const int n = buildGetLockStatus(frame, sizeof frame);
    const LockAnswer first = keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength);
    QCOMPARE(first.length, qint64(9));
    QCOMPARE(keypad.answer()[3], quint8(0x10));
    const LockAnswer second = keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength);
    QVERIFY(!second.ok());
    QCOMPARE(second.failure.text("DownloadAuditWorker"), QStringLiteral("No answer from lock"));
    QCOMPARE(bridge.written.size(), 4);
    QVERIFY(!keypad.isOpen());
    QCOMPARE(keypad.answer()[3], quint8(0)); // nothing of the earlier answer is left
}

void TestKeypadExchange::shortAnswerIsAskedOnceMore_data()
{
    QTest::addColumn<bool>("record");
    QTest::addColumn<QByteArray>("firstAnswer");
    QTest::addColumn<QByteArray>("secondAnswer");
    QTest::addColumn<QString>("message"); // empty: the second answer is used
    const QByteArray status("\x81\x09\x28\x10\x05\x01\x04\x00\x00", 9);
    const QByteArray event("\x81\x43\x18\x03\x0F\x0A\x1E\x00\x05\x01\x00\x00\x00\x4C", 14);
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
                                : keypad.lockRequest(frame, n, Frame::lockStatusAnswerLength);
    QCOMPARE(bridge.written.size(), 2);
    if (message.isEmpty()) {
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

QTEST_GUILESS_MAIN(TestKeypadExchange)
#include "tst_keypadexchange.moc"
