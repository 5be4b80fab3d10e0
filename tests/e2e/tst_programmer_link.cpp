// The Dallas key programmer frames over a real pseudo-terminal, against the device simulator.

#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "audit/Settings.h"
#include "link/Frames.h"
#include "link/UsbLink.h"
#include "support/DevsimProcess.h"

#include <QtTest>

#include <cstring>
#include <memory>

// Each test starts its own programmer simulator through open(), exchanges raw frames over the
// link, and checks the answer lengths, the parsed key image, or, for a write, the image the
// simulator dumps when it ends.
class TestProgrammerLink : public QObject
{
    Q_OBJECT

private slots:
    // Never the real user's settings.
    void initTestCase()
    {
        // In test mode the standard locations point to a test-only place, so removing the settings
        // file below affects only that place.
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats),
        // whatever an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
    }
    void presence_data();
    void presence();
    void readFilledKey();
    void writeIsKept();

private:
    bool open(DevsimProcess& sim, const QStringList& args, UsbLink& link, LinkHandle& handle);
};

// Starts the programmer simulator with "--speed 20" followed by the extra arguments, exports its
// ports, and opens the device as a programmer at 19200 baud. The read mode is set before opening
// so that each exchange returns as soon as an answer arrives. The helper returns false if the
// simulator does not start, has no device index, or the link fails to open; openLink is not
// reached when the index is negative.
bool TestProgrammerLink::open(DevsimProcess& sim, const QStringList& args, UsbLink& link,
                              LinkHandle& handle)
{
    if (!sim.start(QStringLiteral("programmer"), QStringList{"--speed", "20"} + args))
        return false;
    sim.exportPorts();
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    return sim.deviceIndex() >= 0 && link.openLink(sim.deviceIndex(), handle, true, 19200);
}

void TestProgrammerLink::presence_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("type");
    // A present key answers in 11 bytes with its type at answer[2], where 0x0C is the simulator's
    // default type. With "--no-key" the answer is only 4 bytes long.
    QTest::newRow("valid key") << QStringList() << qint64(11) << 0x0C;
    QTest::newRow("other type") << QStringList{"--key-type", "0x0B"} << qint64(11) << 0x0B;
    QTest::newRow("no key") << QStringList{"--no-key", "600000"} << qint64(4) << 0;
}

void TestProgrammerLink::presence()
{
    QFETCH(QStringList, args);
    QFETCH(qint64, length);
    QFETCH(int, type);
    DevsimProcess sim;
    UsbLink link;
    LinkHandle handle = 0;
    QVERIFY2(open(sim, args, link, handle), qPrintable(sim.error()));
    quint8 frame[256];
    quint8 answer[256];
    const qint64 got =
        link.exchange(handle, frame, buildKeyPresence(frame, sizeof frame), answer, 256);
    link.closeLink(handle);
    QCOMPARE(got, length);
    // Only the 11-byte answer carries a type, so the "no key" row checks the length alone.
    if (length == 11)
        QCOMPARE(int(answer[2]), type);
}

void TestProgrammerLink::readFilledKey()
{
    DevsimProcess sim;
    UsbLink link;
    LinkHandle handle = 0;
    QVERIFY2(open(sim, {"--events", "60"}, link, handle), qPrintable(sim.error()));
    auto store = std::make_unique<AuditStore>();
    // The whole image starts as unwritten bytes, so everything past the 32 blocks read below keeps
    // that value for the parser.
    store->dallasImage.fill(DallasImage::unwrittenByte);
    // 60 events fill well under 32 blocks; the pages after them stay unwritten.
    for (int block = 0; block < 32; ++block) {
        quint8 frame[256];
        quint8 answer[256];
        // Block addresses go up in steps of 32 bytes; for example, block 3 reads from address 96.
        const int n = buildReadKeyBlock(frame, sizeof frame, quint16(32 * block));
        // Each 35-byte answer carries the block's 32 data bytes from offset 2, which the next line
        // copies into place.
        QCOMPARE(link.exchange(handle, frame, n, answer, 256), qint64(35));
        std::memcpy(store->dallasImage.data() + 32 * block, answer + 2, 32);
    }
    link.closeLink(handle);
    // The image read from the filled key must start with "AUDT".
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(store->dallasImage.data()), 4),
             QByteArray("AUDT"));
    const DallasParseResult result = parseDallasImage(*store);
    QVERIFY(result.ok);
    QCOMPARE(result.badPages, 0);
    QCOMPARE(store->lockEvents.size(), 60);
    QVERIFY(!store->timeChangeEvents.isEmpty());
    QVERIFY(!store->lockInfo.serialNumber.isEmpty());
}

void TestProgrammerLink::writeIsKept()
{
    DevsimProcess sim;
    UsbLink link;
    LinkHandle handle = 0;
    // The process id keeps dump files from parallel test runs apart.
    const QString dump =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("devsim-dump-%1.bin").arg(QCoreApplication::applicationPid()));
    QVERIFY2(open(sim, {"--blank", "--dump", dump}, link, handle), qPrintable(sim.error()));
    quint8 data[32];
    // The pattern 0, 7, 14 … 217 makes a shifted or partial write show in the comparison.
    for (int i = 0; i < 32; ++i)
        data[i] = quint8(i * 7);
    quint8 frame[256];
    quint8 answer[256];
    // Writing 32 bytes at address 0x100 takes a 38-byte frame and is answered in 3 bytes.
    const int n = buildWriteKeyBlock(frame, sizeof frame, 0x0100, data, 32);
    QCOMPARE(n, 38);
    QCOMPARE(link.exchange(handle, frame, n, answer, 256), qint64(3));
    link.closeLink(handle);
    // The dump is read only after the simulator has ended.
    sim.stop();
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    // The dump is removed right after reading, before any check can fail and return early.
    file.remove();
    // The write changes only bytes 0x100 to 0x11F of the 8192-byte image. The "AUDT" start and the
    // unwritten last byte show that the rest of the image is left as it was.
    QCOMPARE(image.size(), 8192);
    QCOMPARE(image.mid(0x100, 32), QByteArray(reinterpret_cast<const char*>(data), 32));
    QCOMPARE(image.left(4), QByteArray("AUDT"));
    QCOMPARE(quint8(image.at(8191)), DallasImage::unwrittenByte);
}

QTEST_GUILESS_MAIN(TestProgrammerLink)
#include "tst_programmer_link.moc"
