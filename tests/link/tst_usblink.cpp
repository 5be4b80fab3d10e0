/*
 * Tests UsbLink's exchange, open, close and enumeration against a FakeBridge whose line keeps a
 * microsecond clock, so timings are exact and no device is needed. An exchange writes the request,
 * reads bursts until the answer ends and returns the byte count or a negative code. The tests pin
 * when an answer ends in each read mode, the 256-byte limit, the code for each bridge fault, and
 * how reopening, failed opens and closing treat the handle.
 */
#include "link/UsbLink.h"
#include "support/FakeBridge.h"

#include <QtTest>

#include <cstring>
#include <memory>

// Registers the mode and burst types for use in data columns.
Q_DECLARE_METATYPE(UsbLink::ReadMode)
Q_DECLARE_METATYPE(FakeBridge::Burst)

namespace {
// Filler for answers whose length, not content, is checked.
QByteArray filled(int n, char c = '\x5A')
{
    return QByteArray(n, c);
}
} // namespace

class TestUsbLink : public QObject
{
    Q_OBJECT

private slots:
    void answerEnd_data();
    void answerEnd();
    void laterBurstIsFlushedByNextExchange();
    void readModeFromCaller_data();
    void readModeFromCaller();
    void capacity_data();
    void capacity();
    void failures_data();
    void failures();
    void openClosesSetHandleFirst();
    void openFailureLeavesHandleZero_data();
    void openFailureLeavesHandleZero();
    void enumerateDevices();
};

void TestUsbLink::answerEnd_data()
{
    QTest::addColumn<UsbLink::ReadMode>("mode");
    QTest::addColumn<QList<FakeBridge::Burst>>("bursts");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<qint64>("elapsedMs");

    const auto early = UsbLink::ReadMode::ReturnOnArrival;
    const auto full = UsbLink::ReadMode::WaitFullWindow;
    // Burst times are milliseconds after the request is written.
    const QList<FakeBridge::Burst> one{{30, filled(14)}};
    const QList<FakeBridge::Burst> close{{30, filled(8)}, {69, filled(6)}};
    const QList<FakeBridge::Burst> apart{{30, filled(8)}, {70, filled(6)}};
    // The library's first window collects everything of its 800 ms; after it the 40 ms rule.
    const QList<FakeBridge::Burst> lateApart{{30, filled(8)}, {840, filled(6)}};
    const QList<FakeBridge::Burst> lateClose{{30, filled(8)}, {839, filled(6)}};

    // Early mode returns 40 ms after the last burst, 30 + 40 = 70; full mode waits out the 800 ms
    // window and then 40 quiet ms.
    QTest::newRow("one burst, early") << early << one << qint64(14) << qint64(30 + 40);
    QTest::newRow("one burst, full window") << full << one << qint64(14) << qint64(800 + 40);
    // Bursts 39 ms apart join into 14 bytes ending at 69 + 40; at 40 ms apart the answer ends at
    // 70 ms with only the first 8 bytes.
    QTest::newRow("gap 39 ms joins") << early << close << qint64(14) << qint64(69 + 40);
    QTest::newRow("gap 40 ms ends") << early << apart << qint64(8) << qint64(30 + 40);
    // In full mode the 70 ms burst is inside the first window, so both count and the answer ends
    // 40 quiet ms after 800.
    QTest::newRow("full window, gap inside first window")
        << full << apart << qint64(14) << qint64(840);
    // A burst at 840 ms comes as the quiet after the window runs out and is left out; one at 839
    // ms still joins and pushes the end to 880.
    QTest::newRow("full window, gap 40 ms ends") << full << lateApart << qint64(8) << qint64(840);
    QTest::newRow("full window, gap 39 ms joins") << full << lateClose << qint64(14) << qint64(880);
    // With no bytes the call gives up at 800 ms in both modes, and bytes that first appear at 800
    // ms count as none.
    QTest::newRow("silent, early")
        << early << QList<FakeBridge::Burst>{} << qint64(UsbLink::NoAnswer) << qint64(800);
    QTest::newRow("silent, full window")
        << full << QList<FakeBridge::Burst>{} << qint64(UsbLink::NoAnswer) << qint64(800);
    QTest::newRow("first byte too late") << early << QList<FakeBridge::Burst>{{800, filled(4)}}
                                         << qint64(UsbLink::NoAnswer) << qint64(800);
}

void TestUsbLink::answerEnd()
{
    QFETCH(UsbLink::ReadMode, mode);
    QFETCH(QList<FakeBridge::Burst>, bursts);
    QFETCH(qint64, expected);
    QFETCH(qint64, elapsedMs);

    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(mode);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(0, handle, false, 4800));
    bridge.answers.append(bursts);
    const quint8 request[] = {0x01, 0x04, 0x7D, 0xEA};
    quint8 answer[256];
    // The fake's clock is in microseconds, hence the division to milliseconds.
    const qint64 start = bridge.line.nowUs;
    QCOMPARE(link.exchange(handle, request, 4, answer, 256), expected);
    QCOMPARE((bridge.line.nowUs - start) / 1000, elapsedMs);
    // The request reaches the bridge unchanged.
    QCOMPARE(bridge.written.last(), QByteArray("\x01\x04\x7D\xEA", 4));
}

void TestUsbLink::laterBurstIsFlushedByNextExchange()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(0, handle, false, 4800));
    // The first answer gets AAAA at 10 ms and ends at 50 ms, before the late burst at 100 ms; the
    // second write is answered 20 ms after it.
    bridge.answers.append({{10, QByteArray("AAAA")}, {100, QByteArray("late")}});
    bridge.answers.append({{20, QByteArray("next")}});
    const quint8 request[] = {0x01, 0x04, 0x7D, 0xEA};
    quint8 answer[256];
    QCOMPARE(link.exchange(handle, request, 4, answer, 256), qint64(4));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(answer), 4), QByteArray("AAAA"));
    bridge.line.nowUs += 200 * 1000; // the late burst has arrived meanwhile
    // The late bytes are drained by the next exchange, so only its own answer is read.
    QCOMPARE(link.exchange(handle, request, 4, answer, 256), qint64(4));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(answer), 4), QByteArray("next"));
}

void TestUsbLink::readModeFromCaller_data()
{
    QTest::addColumn<int>("mode"); // -1: the constructor's default
    QTest::addColumn<qint64>("elapsedMs");
    QTest::newRow("default") << -1 << qint64(30 + 40);
    QTest::newRow("return on arrival")
        << int(UsbLink::ReadMode::ReturnOnArrival) << qint64(30 + 40);
    QTest::newRow("wait full window") << int(UsbLink::ReadMode::WaitFullWindow) << qint64(800 + 40);
}

void TestUsbLink::readModeFromCaller()
{
    QFETCH(int, mode);
    QFETCH(qint64, elapsedMs);
    FakeBridge bridge;
    // A link built without a mode must act like ReturnOnArrival: 70 ms and waitsFullWindow false.
    std::unique_ptr<UsbLink> link =
        mode < 0 ? std::make_unique<UsbLink>(&bridge)
                 : std::make_unique<UsbLink>(&bridge, UsbLink::ReadMode(mode));
    LinkHandle handle = 0;
    QVERIFY(link->openLink(0, handle, false, 4800));
    QCOMPARE(link->waitsFullWindow(), mode == int(UsbLink::ReadMode::WaitFullWindow));
    bridge.answers.append({{30, filled(14)}});
    const quint8 request[] = {0x01, 0x04, 0x7D, 0xEA};
    quint8 answer[256];
    const qint64 start = bridge.line.nowUs;
    QCOMPARE(link->exchange(handle, request, 4, answer, 256), qint64(14));
    QCOMPARE((bridge.line.nowUs - start) / 1000, elapsedMs);
}

void TestUsbLink::capacity_data()
{
    QTest::addColumn<UsbLink::ReadMode>("mode");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("expected");
    for (auto mode : {UsbLink::ReadMode::ReturnOnArrival, UsbLink::ReadMode::WaitFullWindow}) {
        const char* name = mode == UsbLink::ReadMode::WaitFullWindow ? "full" : "early";
        QTest::addRow("256 %s", name) << mode << 256 << qint64(256);
        QTest::addRow("257 %s", name) << mode << 257 << qint64(UsbLink::AnswerTooLong);
    }
}

void TestUsbLink::capacity()
{
    QFETCH(UsbLink::ReadMode, mode);
    QFETCH(int, size);
    QFETCH(qint64, expected);

    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(mode);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(0, handle, false, 4800));
    // Bytes are numbered i & 0xFF so a shifted or lost chunk shows in the comparison; with 257
    // bytes byte 256 wraps to 0.
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char(i & 0xFF);
    // Three bursts so that reads come back in several chunks.
    bridge.answers.append({{5, data.left(100)}, {20, data.mid(100, 100)}, {30, data.mid(200)}});
    // The buffer has 300 bytes of 0xEE but the link is told 256, so the tail check shows any write
    // past the limit.
    quint8 buffer[300];
    std::memset(buffer, 0xEE, sizeof buffer);
    const quint8 request[] = {0x7E, 0x04, 0xA4, 0x91};
    // 257 bytes give AnswerTooLong rather than a cut answer, in both modes.
    QCOMPARE(link.exchange(handle, request, 4, buffer, 256), expected);
    for (int i = 256; i < 300; ++i)
        QCOMPARE(buffer[i], quint8(0xEE));
    if (expected == 256)
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 256), data);
}

void TestUsbLink::failures_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<qint64>("expected");
    // Each injected bridge fault maps to one return code; both kinds of flush give the same -120.
    QTest::newRow("time-outs") << int(FakeBridge::FailTimeouts) << qint64(-102);
    QTest::newRow("flush") << int(FakeBridge::FailFlush) << qint64(-120);
    QTest::newRow("receive flush") << int(FakeBridge::FailRxFlush) << qint64(-120);
    QTest::newRow("short write") << int(FakeBridge::ShortWrite) << qint64(-121);
    QTest::newRow("read") << int(FakeBridge::FailRead) << qint64(-122);
}

void TestUsbLink::failures()
{
    QFETCH(int, fault);
    QFETCH(qint64, expected);
    FakeBridge bridge;
    UsbLink link(&bridge);
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(0, handle, false, 4800));
    // The fault is set after the open, so opening itself succeeds.
    bridge.fault = FakeBridge::Fault(fault);
    bridge.answers.append({{10, QByteArray("abc")}});
    const quint8 request[] = {0x7E, 0x04, 0xA4, 0x91};
    quint8 answer[256];
    QCOMPARE(link.exchange(handle, request, 4, answer, 256), expected);
}

void TestUsbLink::openClosesSetHandleFirst()
{
    FakeBridge bridge;
    UsbLink link(&bridge);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(0, handle, false, 4800));
    const LinkHandle first = handle;
    QVERIFY(first != 0);
    // Opening again with a nonzero handle closes that handle first, then stores a new one, here
    // with other settings.
    QVERIFY(link.openLink(0, handle, true, 19200));
    QCOMPARE(bridge.closed, QList<quint32>{first});
    QVERIFY(handle != first);
    // closeLink closes the bridge handle and sets the variable back to 0.
    link.closeLink(handle);
    QCOMPARE(handle, LinkHandle(0));
    QCOMPARE(bridge.closed.size(), 2);
}

void TestUsbLink::openFailureLeavesHandleZero_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("closes");
    // A failed open never leaves a handle set; when the bridge opened before the baud rate failed,
    // that handle is closed once.
    QTest::newRow("open") << int(FakeBridge::FailOpen) << 0;
    QTest::newRow("baud rate") << int(FakeBridge::FailBaud) << 1;
}

void TestUsbLink::openFailureLeavesHandleZero()
{
    QFETCH(int, fault);
    QFETCH(int, closes);
    FakeBridge bridge;
    bridge.fault = FakeBridge::Fault(fault);
    UsbLink link(&bridge);
    LinkHandle handle = 0;
    QVERIFY(!link.openLink(0, handle, false, 4800));
    QCOMPARE(handle, LinkHandle(0));
    QCOMPARE(bridge.closed.size(), closes);
}

void TestUsbLink::enumerateDevices()
{
    FakeBridge bridge;
    // Each name is the description followed by its index, so equal descriptions still differ.
    bridge.descriptions = QStringList{QStringLiteral("USB bridge"), QStringLiteral("USB bridge")};
    QCOMPARE(UsbLink(&bridge).enumerateDevices(),
             QStringList({QStringLiteral("USB bridge - 0"), QStringLiteral("USB bridge - 1")}));
    bridge.descriptions = QStringList();
    // With no descriptions the list is empty.
    QVERIFY(UsbLink(&bridge).enumerateDevices().isEmpty());
}

QTEST_GUILESS_MAIN(TestUsbLink)
#include "tst_usblink.moc"
