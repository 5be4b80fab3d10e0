// Dallas audit keys end to end: the real key dialogs and workers, and the command-line tool,
// against the simulator's key programmer over a pseudo-terminal.

#include "E2eShownAudit.h"
#include "audit/Settings.h"
#include "dialogs/ReadDallasDialog.h"
#include "dialogs/WriteDallasDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const QStringList fast{QStringLiteral("--speed"), QStringLiteral("20")};
const QString cli = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli");
const QByteArray presenceRequest("REQ 03 06 9B");
const QByteArray readRequest("REQ 06 04 ");

struct KeyRead
{
    std::unique_ptr<AuditStore> store = std::make_unique<AuditStore>();
    bool done = false;
};
} // namespace

class TestE2eKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { MessageBox::clearHooks(); }

    void createThenReadEmpty();
    void readFilledKeyShowsWhatTheFileShows();
    void noKeyForAWhile();
    void keyOfAnotherType();
    void keyOfAnotherTypeThenGoodKey();
    void blockAnswerCutShort_data();
    void blockAnswerCutShort();
    void silentProgrammer();
    void cancelWhileTransferring();
    void programmerIsAlwaysTheFirstBridge();

private:
    bool startSim(DevsimProcess& sim, const QString& device, const QStringList& args);
    KeyRead readKey();

    QTemporaryDir m_dir;
};

void TestE2eKey::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Every setting at its default (the read mode of the link, the display formats), whatever
    // an earlier test program left in the same home.
    QFile::remove(settingsFilePath());
    QVERIFY(m_dir.isValid());
}

void TestE2eKey::init()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

bool TestE2eKey::startSim(DevsimProcess& sim, const QString& device, const QStringList& args)
{
    if (!sim.start(device, fast + args))
        return false;
    sim.exportPorts();
    return sim.deviceIndex() == 0;
}

// The main window's key read: the dialog, then (when done) the key branch of the decoding.
KeyRead TestE2eKey::readKey()
{
    KeyRead read;
    read.store->auditFromLock = false;
    ReadDallasDialog dialog(nullptr, QString(), &read.store->dallasImage, 256, &read.done);
    dialog.exec();
    return read;
}

void TestE2eKey::createThenReadEmpty()
{
    DevsimProcess sim;
    const QString dump = m_dir.filePath(QStringLiteral("written.bin"));
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {"--dump", dump}),
             qPrintable(sim.error()));

    // Create the key as the main window does: blank image, 256 blocks, the write dialog.
    auto store = std::make_unique<AuditStore>();
    const int blocks = prepareBlankDallasImage(*store);
    QCOMPARE(blocks, 256);
    {
        WriteDallasDialog dialog(nullptr, QString(), &store->dallasImage, blocks);
        dialog.exec();
    }
    QVERIFY(MessageBox::answeredBoxes().isEmpty()); // no "Done" box after a write
    QFile written(dump);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray(reinterpret_cast<const char*>(store->dallasImage.data()),
                                           int(store->dallasImage.size())));

    KeyRead read = readKey();
    QVERIFY2(read.done,
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(',')) + sim.log().right(600)));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QVERIFY(read.store->dallasImage == store->dallasImage);
    const DallasParseResult parsed = parseDallasImage(*read.store);
    QVERIFY(parsed.ok);
    QCOMPARE(parsed.messages.size(), 1);
    QCOMPARE(parsed.messages.first().text, QStringLiteral("The Dallas audit key is empty"));

    // The command-line tool writes the same blank image; without a terminal it needs --yes.
    QProcess refuse;
    refuse.start(cli, {QStringLiteral("write-key")});
    refuse.closeWriteChannel();
    QVERIFY(refuse.waitForFinished(10000));
    QCOMPARE(refuse.exitCode(), 2);
    QVERIFY(QFile::remove(dump));
    QProcess write;
    write.start(cli, {QStringLiteral("write-key"), QStringLiteral("--yes")});
    QVERIFY(write.waitForFinished(60000));
    QVERIFY2(write.exitCode() == 0,
             write.readAllStandardError().constData() + sim.log().right(600));
    QFile writtenByTool(dump);
    QVERIFY(writtenByTool.open(QIODevice::ReadOnly));
    QCOMPARE(writtenByTool.readAll(),
             QByteArray(reinterpret_cast<const char*>(store->dallasImage.data()),
                        int(store->dallasImage.size())));
}

void TestE2eKey::readFilledKeyShowsWhatTheFileShows()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {"--events", "200", "--seed", "9"}),
             qPrintable(sim.error()));
    KeyRead read = readKey();
    QVERIFY2(read.done, qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QVERIFY(E2eShownAudit::decode(*read.store));
    QVERIFY(!read.store->displayedEvents.isEmpty());

    // The key audit file the command-line tool writes from the same key shows the same.
    const QString path = m_dir.filePath(QStringLiteral("key.caud"));
    QProcess readCli;
    readCli.start(cli, {QStringLiteral("read-key"), QStringLiteral("--port"), sim.linkPath(),
                        QStringLiteral("-o"), path});
    QVERIFY(readCli.waitForFinished(60000));
    QVERIFY2(readCli.exitCode() == 0, readCli.readAllStandardError().constData());
    auto opened = std::make_unique<AuditStore>();
    QVERIFY(E2eShownAudit::open(path, *opened));
    QVERIFY(!opened->auditFromLock);
    QCOMPARE(E2eShownAudit::shown(*opened), E2eShownAudit::shown(*read.store));

    // A key that carries that file's image reads back to the same audit.
    sim.stop();
    DevsimProcess replay;
    QVERIFY2(startSim(replay, QStringLiteral("programmer"), {"--audit", path}),
             qPrintable(replay.error()));
    KeyRead again = readKey();
    QVERIFY2(again.done, qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QVERIFY(again.store->dallasImage == opened->dallasImage);
    QVERIFY(E2eShownAudit::decode(*again.store));
    QCOMPARE(E2eShownAudit::shown(*again.store), E2eShownAudit::shown(*opened));
}

void TestE2eKey::noKeyForAWhile()
{
    DevsimProcess sim;
    // No key for 4 s of the device's time (0.2 s at this speed).
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {"--no-key", "4000"}),
             qPrintable(sim.error()));
    KeyRead read = readKey();
    QVERIFY2(read.done, qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QVERIFY(sim.log().count(presenceRequest) >= 2);
    QCOMPARE(sim.log().count(readRequest), 256);
}

void TestE2eKey::keyOfAnotherType()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {"--key-type", "0x0B"}),
             qPrintable(sim.error()));
    KeyRead read;
    ReadDallasDialog dialog(nullptr, QString(), &read.store->dallasImage, 256, &read.done);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelWaitingDallas"));
    QTRY_COMPARE(label->text(), QStringLiteral("Dallas key not valid"));
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("labelError"))->isHidden());
    QVERIFY(dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->isHidden());
    dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    QVERIFY(finished.wait(5000));
    QVERIFY(!read.done);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QCOMPARE(sim.log().count(readRequest), 0);
}

void TestE2eKey::keyOfAnotherTypeThenGoodKey()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {"--other-key-first", "15"}),
             qPrintable(sim.error()));
    // The first 16 blocks are enough to see the transfer start (a whole key costs 256
    // exchanges of at least 40 ms each).
    KeyRead read;
    ReadDallasDialog dialog(nullptr, QString(), &read.store->dallasImage, 16, &read.done);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelWaitingDallas"));
    QTRY_COMPARE(label->text(), QStringLiteral("Dallas key not valid"));
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("labelError"))->isHidden());
    // The wait goes on by itself: the good key is read without a restart.
    QVERIFY(finished.wait(60000));
    QVERIFY2(read.done, qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(sim.log().count(presenceRequest), 16);
    QCOMPARE(sim.log().count(readRequest), 16);
}

void TestE2eKey::blockAnswerCutShort_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("done");
    // A whole block answer is 35 bytes: length, command, 32 data bytes, CRC. Block 7 cut on
    // every read fails after one repeat; answers cut or garbled now and then are asked again.
    QTest::newRow("block 7 cut to 20 bytes every time")
        << QStringList{"--cut-block", "7", "--cut-length", "20"} << false;
    QTest::newRow("block 7 one byte short every time")
        << QStringList{"--cut-block", "7", "--cut-length", "34"} << false;
    QTest::newRow("every 4th answer cut") << QStringList{"--truncate-every", "4"} << true;
    QTest::newRow("every 5th answer garbage") << QStringList{"--garbage-every", "5"} << true;
}

void TestE2eKey::blockAnswerCutShort()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, done);
    const int cutBlock = 7;
    // A key image without zero bytes, so that every zero read back is the cut's.
    QByteArray image(8192, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(1 + i % 251);
    const QString imagePath = m_dir.filePath(QStringLiteral("pattern.bin"));
    QFile imageFile(imagePath);
    QVERIFY(imageFile.open(QIODevice::WriteOnly));
    QCOMPARE(imageFile.write(image), qint64(image.size()));
    imageFile.close();

    DevsimProcess sim;
    QVERIFY2(
        startSim(sim, QStringLiteral("programmer"), QStringList{"--image", imagePath} + faults),
        qPrintable(sim.error()));
    // An earlier read left other bytes in the buffer: none of them may survive.
    KeyRead read;
    read.store->dallasImage.fill(0xEE);
    const int blocks = 12;
    ReadDallasDialog dialog(nullptr, QString(), &read.store->dallasImage, blocks, &read.done);
    dialog.exec();
    QCOMPARE(read.done, done);
    if (!done) {
        QCOMPARE(MessageBox::answeredBoxes(),
                 QStringList{QStringLiteral("critical: Communication error")});
        // Block 7 asked once more, no further block.
        QCOMPARE(sim.log().count(readRequest), cutBlock + 2);
        return;
    }
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    const QByteArray got(reinterpret_cast<const char*>(read.store->dallasImage.data()),
                         blocks * 32);
    QCOMPARE(got, image.left(blocks * 32));
    QVERIFY(sim.log().count(readRequest) > blocks); // some blocks were asked twice
}

void TestE2eKey::silentProgrammer()
{
    // A keypad on the bridge instead of the programmer never answers programmer frames.
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("keypad"), {"--silent-keypad"}), qPrintable(sim.error()));
    KeyRead read = readKey();
    QVERIFY(!read.done);
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("critical: Communication error")});

    QProcess readCli;
    readCli.start(cli, {QStringLiteral("read-key"), QStringLiteral("-o"),
                        m_dir.filePath(QStringLiteral("none.caud"))});
    QVERIFY(readCli.waitForFinished(30000));
    QCOMPARE(readCli.exitCode(), 5);
    QVERIFY(readCli.readAllStandardError().contains("Communication error"));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("none.caud"))));
}

void TestE2eKey::cancelWhileTransferring()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), {}), qPrintable(sim.error()));
    KeyRead read;
    ReadDallasDialog dialog(nullptr, QString(), &read.store->dallasImage, 256, &read.done);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTRY_VERIFY_WITH_TIMEOUT(sim.log().count(readRequest) >= 10, 10000);
    dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    QVERIFY(finished.wait(5000));
    QVERIFY(!read.done);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QVERIFY(sim.log().count(readRequest) < 256);
}

void TestE2eKey::programmerIsAlwaysTheFirstBridge()
{
    // The keypad is selected in the window, the programmer is bridge 0: the key is read there.
    DevsimProcess programmer;
    DevsimProcess keypad;
    QVERIFY2(programmer.start(QStringLiteral("programmer"), fast + QStringList{"--no-key", "2000"}),
             qPrintable(programmer.error()));
    QVERIFY2(keypad.start(QStringLiteral("keypad"), fast), qPrintable(keypad.error()));
    programmer.exportPorts({keypad.linkPath()});
    QCOMPARE(keypad.deviceIndex(), 1);
    KeyRead read = readKey();
    QVERIFY2(read.done, qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QVERIFY(!keypad.log().contains("REQ"));

    // The tool's --port picks the programmer's bridge when it is not the first one.
    keypad.exportPorts({programmer.linkPath()});
    QProcess readCli;
    readCli.start(cli, {QStringLiteral("read-key"), QStringLiteral("--port"), QStringLiteral("1"),
                        QStringLiteral("-o"), m_dir.filePath(QStringLiteral("second.caud"))});
    QVERIFY(readCli.waitForFinished(60000));
    QVERIFY2(readCli.exitCode() == 0, readCli.readAllStandardError().constData());
    QVERIFY(!keypad.log().contains("REQ"));
}

QTEST_MAIN(TestE2eKey)
#include "tst_e2e_key.moc"
