// Faults on the line, end to end: the main window runs its download, users log and key commands
// against a simulator that is unplugged, garbles, cuts, splits or delays its answers. Every run
// ends with its message, its dialog closed, nothing of a failed transfer on show, and a window
// that still opens a file afterwards.

#include "app/MainWindow.h"
#include "audit/AuditFile.h"
#include "audit/Settings.h"
#include "dialogs/SelectLockDialog.h"
#include "dialogs/UsersLogDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Forgets the boxes so far; every box from now on, the window's and its dialogs', is answered
// with Ok unless an answer is queued.
void answerEveryBox()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

const QStringList fast{QStringLiteral("--speed"), QStringLiteral("20")};
const QString exampleFile = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
// A bridge gone under way, whatever the operation was waiting for.
const QString disconnected = QStringLiteral("The USB interface was disconnected. Check the cable.");
const QString communicationError = QStringLiteral("Communication error");

// Answers the modal dialogs that the window opens, one handler per dialog, in order. A handler
// returns true once it has dealt with its dialog.
class ModalDriver
{
public:
    using Handler = std::function<bool(QWidget*)>;
    ModalDriver()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !m_handlers.isEmpty() && m_handlers.first()(modal))
                m_handlers.removeFirst();
        });
        m_timer.start(20);
    }
    void then(Handler handler) { m_handlers.append(std::move(handler)); }
    bool allDone() const { return m_handlers.isEmpty(); }

private:
    QTimer m_timer;
    QList<Handler> m_handlers;
};

// The count dialog of a download: every event.
bool askForAllEvents(QWidget* modal)
{
    auto* dialog = qobject_cast<SelectLockDialog*>(modal);
    if (!dialog)
        return false;
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("0"));
    dialog->on_pushButtonOk_clicked();
    return true;
}

int visibleDialogs()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<QDialog*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

// The raw blocks of a lock audit, which decide everything shown of it.
QByteArray lockBlocks(const AuditStore& s)
{
    QByteArray all;
    const auto add = [&all](const quint8* data, std::size_t size) {
        all.append(reinterpret_cast<const char*>(data), int(size));
    };
    add(s.keypadInfoBlock.data(), s.keypadInfoBlock.size());
    add(s.lockStatusBlock.data(), s.lockStatusBlock.size());
    add(s.lockConfigBlock.data(), s.lockConfigBlock.size());
    add(s.lockIdentityBlock.data(), s.lockIdentityBlock.size());
    add(s.timeChangeBlock.data(), s.timeChangeBlock.size());
    add(s.eventRecordBuffer.data(), std::size_t(AuditFile::eventBlockLength(s)));
    return all;
}

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray errors;
};

CliRun runCli(const QStringList& args)
{
    static QTemporaryDir dataHome;
    QProcess cli;
    cli.setProcessEnvironment(TestHome::toolEnvironment(dataHome.path()));
    cli.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), args);
    CliRun run;
    if (!cli.waitForFinished(60000))
        return run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.errors = cli.readAllStandardError();
    return run;
}

int rows(MainWindow& window, const char* table)
{
    return window.findChild<QTableWidget*>(QLatin1String(table))->rowCount();
}

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void download_data();
    void download();
    void downloadInBurstsWithinTheAnswerWindow();
    void usersLog_data();
    void usersLog();
    void keyRead_data();
    void keyRead();
    void keyWrite_data();
    void keyWrite();
    void faultyLineNeverPassesAsDone_data();
    void faultyLineNeverPassesAsDone();
    void eventLoggedDuringTheDownload();

private:
    bool startSim(DevsimProcess& sim, const QString& device, const QStringList& args);
    void selectDevice(MainWindow& window, const DevsimProcess& sim);
    void checkNothingShown(MainWindow& window);
    void checkWindowStillWorks(MainWindow& window);

    QByteArray m_cleanBlocks; // of the clean run of faultyLineNeverPassesAsDone
    QByteArray m_cleanEvents; // its event records
    QByteArray m_cleanUsers;
};

void TestE2eFaults::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Every setting at its default (the read mode of the link, the display formats), whatever
    // an earlier test program left in the same home.
    QFile::remove(settingsFilePath());
}

void TestE2eFaults::init()
{
    // Every box, the window's and its dialogs', is answered and shows in answeredBoxes().
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void TestE2eFaults::cleanup()
{
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

bool TestE2eFaults::startSim(DevsimProcess& sim, const QString& device, const QStringList& args)
{
    if (!sim.start(device, fast + args))
        return false;
    sim.exportPorts();
    return sim.deviceIndex() >= 0;
}

void TestE2eFaults::selectDevice(MainWindow& window, const DevsimProcess& sim)
{
    window.on_buttonRefresh_clicked();
    window.findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(sim.deviceIndex());
}

void TestE2eFaults::checkNothingShown(MainWindow& window)
{
    QCOMPARE(visibleDialogs(), 0);
    QCOMPARE(rows(window, "tableWidget"), 0);
    QCOMPARE(rows(window, "tableWidget_2"), 0);
    QVERIFY(window.auditStore().displayedEvents.isEmpty());
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("labelDlDate"))->text().isEmpty());
}

void TestE2eFaults::checkWindowStillWorks(MainWindow& window)
{
    FileDialog::setNextFileName(exampleFile);
    window.on_buttonOpen_clicked();
    QVERIFY(rows(window, "tableWidget") > 0);
    QCOMPARE(rows(window, "tableWidget"), window.auditStore().displayedEvents.size());
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestE2eFaults::download_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("logged"); // in the simulator's log: the fault was reached
    // Requests: keypad, three lock blocks, eight time changes, then the events.
    QTest::newRow("cable pulled among the events")
        << QStringList{"--unplug-after", "60"} << disconnected << QByteArray("REQ 01 04 7D EA");
    QTest::newRow("cable pulled at the first lock request")
        << QStringList{"--unplug-after", "1"} << disconnected << QByteArray("UNPLUG");
    QTest::newRow("every answer cut short")
        << QStringList{"--truncate-every", "1"} << "Communication error" << QByteArray("CUT");
    // 300 ms between the halves of an answer: the first half is the whole answer, with a CRC
    // that does not fit, and the repeat gets the stale second half.
    QTest::newRow("answers in bursts too far apart")
        << QStringList{"--split", "6000"} << "Communication error" << QByteArray("ANS 7E");
    // 3 s late: after the request's 800 ms window and its repeat's.
    QTest::newRow("lock answers after both windows")
        << QStringList{"--relay-latency", "60000"} << "No answer from lock"
        << QByteArray("REQ 01 04 28 0E");
}

void TestE2eFaults::download()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    QFETCH(QByteArray, logged);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("keypad"), QStringList{"--events", "300"} + faults),
             qPrintable(sim.error()));
    MainWindow window;
    selectDevice(window, sim);
    ModalDriver driver;
    driver.then(askForAllEvents);
    window.on_btnDownlad_clicked();
    QVERIFY(driver.allDone());
    const QStringList boxes = MessageBox::answeredBoxes();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(boxes.first(), QStringLiteral("critical: ") + message);
    QVERIFY(sim.log().contains(logged));
    // Events that arrived before the fault are offered; the answer here (Ok) does not keep them.
    const QStringList asked = boxes.mid(1);
    QVERIFY2(
        asked.isEmpty() ||
            (asked.size() == 1 && asked.first().startsWith(QStringLiteral("question: Keep the ")) &&
             asked.first().endsWith(QStringLiteral(" events downloaded before the interruption?"))),
        qPrintable(asked.join(QLatin1Char('\n'))));
    answerEveryBox();
    checkNothingShown(window);
    checkWindowStillWorks(window);
}

void TestE2eFaults::downloadInBurstsWithinTheAnswerWindow()
{
    // 5 ms between the halves: each answer is still one answer, and the audit is the same.
    QStringList shown[2];
    for (int run = 0; run < 2; ++run) {
        DevsimProcess sim;
        QStringList args{"--events", "60", "--seed", "4"};
        if (run == 1)
            args << "--split"
                 << "100";
        QVERIFY2(startSim(sim, QStringLiteral("keypad"), args), qPrintable(sim.error()));
        MainWindow window;
        selectDevice(window, sim);
        ModalDriver driver;
        driver.then(askForAllEvents);
        answerEveryBox();
        window.on_btnDownlad_clicked();
        QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
        QCOMPARE(window.auditStore().lockEvents.size(), 60);
        const auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column)
                shown[run] << (table->item(row, column) ? table->item(row, column)->text()
                                                        : QString());
        }
    }
    QCOMPARE(shown[1], shown[0]);
}

void TestE2eFaults::usersLog_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    // Requests: keypad, identity, then one per user.
    QTest::newRow("cable pulled among the entries")
        << QStringList{"--unplug-after", "30"} << disconnected;
    QTest::newRow("garbage answers")
        << QStringList{"--garbage-every", "1"} << "Communication error";
    QTest::newRow("answers in bursts too far apart")
        << QStringList{"--split", "6000"} << "Communication error";
    QTest::newRow("keypad answers after both windows")
        << QStringList{"--latency", "60000"} << "No answer from keypad";
}

void TestE2eFaults::usersLog()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("keypad"), faults), qPrintable(sim.error()));
    MainWindow window;
    selectDevice(window, sim);
    int shownRows = -1;
    ModalDriver driver;
    driver.then([&shownRows](QWidget* modal) {
        auto* dialog = qobject_cast<UsersLogDialog*>(modal);
        if (!dialog || dialog->isWorkerRunning())
            return false;
        shownRows = dialog->findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount();
        dialog->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
        return true;
    });
    window.on_btnLog_clicked();
    QVERIFY(driver.allDone());
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("critical: ") + message});
    answerEveryBox();
    QCOMPARE(shownRows, 0);
    QCOMPARE(visibleDialogs(), 0);
    checkWindowStillWorks(window);
}

void TestE2eFaults::keyRead_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    // Requests: one presence, then the blocks.
    QTest::newRow("cable pulled among the blocks")
        << QStringList{"--unplug-after", "40"} << disconnected;
    QTest::newRow("presence answer cut short")
        << QStringList{"--truncate-every", "1"} << communicationError;
    QTest::newRow("programmer answers too late")
        << QStringList{"--latency", "60000"} << communicationError;
}

void TestE2eFaults::keyRead()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), faults), qPrintable(sim.error()));
    MainWindow window;
    window.on_buttonReadDallas_clicked();
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("critical: ") + message});
    answerEveryBox();
    checkNothingShown(window);
    checkWindowStillWorks(window);
}

void TestE2eFaults::keyWrite_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    QTest::newRow("cable pulled among the blocks")
        << QStringList{"--unplug-after", "40"} << disconnected;
    // The third answer is the second block's acknowledgement, cut to one byte.
    QTest::newRow("acknowledgement cut short")
        << QStringList{"--truncate-every", "3"} << communicationError;
}

void TestE2eFaults::keyWrite()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("programmer"), faults), qPrintable(sim.error()));
    MainWindow window;
    MessageBox::setNextAnswer(QMessageBox::Yes);
    window.on_buttonWriteDallas_clicked();
    QCOMPARE(MessageBox::answeredBoxes().size(), 2);
    QVERIFY(MessageBox::answeredBoxes().first().startsWith(QLatin1String("question: Warning")));
    QCOMPARE(MessageBox::answeredBoxes().at(1), QStringLiteral("critical: ") + message);
    answerEveryBox();
    QCOMPARE(visibleDialogs(), 0);
    checkWindowStillWorks(window);
}

void TestE2eFaults::faultyLineNeverPassesAsDone_data()
{
    QTest::addColumn<QStringList>("faults");
    // Answers counted from the keypad's. The simulator's lock sends a CRC, so a garbled answer
    // is seen. A lock keeps its read pointer for an answer that did not go out whole, or moves
    // it; a late, doubled or split answer went out whole. Delays are divided by --speed 20.
    QTest::addColumn<bool>("usersLog"); // the tool's users log too
    QTest::addColumn<bool>("window");   // the window's download too
    const QStringList kept{"--pointer", "kept"};
    const QStringList moved{"--pointer", "moved"};
    QTest::newRow("every 2nd answer cut")
        << (QStringList{"--truncate-every", "2"} + kept) << false << true;
    QTest::newRow("every 7th answer cut, pointer kept")
        << (QStringList{"--truncate-every", "7"} + kept) << false << false;
    QTest::newRow("every 7th answer cut, pointer moved")
        << (QStringList{"--truncate-every", "7"} + moved) << false << false;
    QTest::newRow("every 5th answer garbage")
        << (QStringList{"--garbage-every", "5"} + moved) << false << false;
    QTest::newRow("cut and garbage")
        << (QStringList{"--truncate-every", "2", "--garbage-every", "9"} + moved) << false << false;
    QTest::newRow("every 6th answer a bit flipped")
        << (QStringList{"--flip-every", "6"} + kept) << false << false;
    QTest::newRow("every 6th answer lost, pointer kept")
        << (QStringList{"--drop-every", "6"} + kept) << false << false;
    QTest::newRow("every 6th answer lost, pointer moved")
        << (QStringList{"--drop-every", "6"} + moved) << false << true;
    QTest::newRow("every 6th request lost")
        << QStringList{"--lose-request-every", "6"} << false << false;
    QTest::newRow("every 8th answer 850 ms late")
        << QStringList{"--late-every", "8", "--late-ms", "17000"} << true << false;
    QTest::newRow("every 5th answer twice, 44 ms apart")
        << QStringList{"--double-every", "5", "--double-ms", "880"} << true << false;
    QTest::newRow("every 5th answer in two bursts 60 ms apart")
        << QStringList{"--split", "1200", "--split-every", "5"} << false << false;
}

// The command-line tool's download and users log and the window's download against a line that
// cuts, garbles, loses, delays, doubles or splits answers: every run ends with the clean run's
// audit or with its failure message and nothing saved, never with a "Done" and different
// content; the events a failed download keeps in the window are the clean run's first ones.
void TestE2eFaults::faultyLineNeverPassesAsDone()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, usersLog);
    QFETCH(bool, window);
    const QStringList lock{"--events", "25", "--seed", "5"};
    const QStringList failures{QStringLiteral("Communication error"),
                               QStringLiteral("No answer from lock"),
                               QStringLiteral("No answer from keypad")};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // The clean run, once for every row.
    if (m_cleanBlocks.isEmpty()) {
        DevsimProcess clean;
        QVERIFY2(startSim(clean, QStringLiteral("keypad"), lock), qPrintable(clean.error()));
        const QString cleanFile = dir.filePath(QStringLiteral("clean.caud"));
        const QStringList port{QStringLiteral("--port"), clean.linkPath()};
        QCOMPARE(runCli(QStringList{"download", "--wait", "10", "-o", cleanFile} + port).exitCode,
                 0);
        const CliRun cleanUsers = runCli(QStringList{"users-log"} + port);
        QCOMPARE(cleanUsers.exitCode, 0);
        auto reference = std::make_unique<AuditStore>();
        AuditFile cleanAudit;
        QVERIFY(cleanAudit.load(cleanFile, *reference));
        QCOMPARE(AuditFile::eventBlockLength(*reference), 25 * 12);
        m_cleanBlocks = lockBlocks(*reference);
        m_cleanEvents = m_cleanBlocks.right(25 * 12);
        m_cleanUsers = cleanUsers.out;
    }
    AuditFile file;

    // The command-line tool.
    DevsimProcess sim;
    QVERIFY2(startSim(sim, QStringLiteral("keypad"), lock + faults), qPrintable(sim.error()));
    const QStringList faultyPort{QStringLiteral("--port"), sim.linkPath()};
    const QString out = dir.filePath(QStringLiteral("faulty.caud"));
    const CliRun download = runCli(QStringList{"download", "--wait", "10", "-o", out} + faultyPort);
    if (download.exitCode == 0) {
        auto got = std::make_unique<AuditStore>();
        QVERIFY(file.load(out, *got));
        QCOMPARE(lockBlocks(*got), m_cleanBlocks);
    } else {
        QCOMPARE(download.exitCode, 5);
        const QString last = QString::fromUtf8(download.errors).trimmed().section('\n', -1);
        QVERIFY2(failures.contains(last), qPrintable(last));
        QVERIFY(!QFile::exists(out));
    }
    if (usersLog) {
        const CliRun users = runCli(QStringList{"users-log"} + faultyPort);
        if (users.exitCode == 0) {
            QCOMPARE(users.out, m_cleanUsers);
        } else {
            QCOMPARE(users.exitCode, 5);
            QVERIFY(users.out.isEmpty());
            const QString last = QString::fromUtf8(users.errors).trimmed().section('\n', -1);
            QVERIFY2(failures.contains(last), qPrintable(last));
        }
    }
    sim.stop();
    if (!window)
        return;

    // The window.
    DevsimProcess windowSim;
    QVERIFY2(startSim(windowSim, QStringLiteral("keypad"), lock + faults),
             qPrintable(windowSim.error()));
    MainWindow mainWindow;
    selectDevice(mainWindow, windowSim);
    ModalDriver driver;
    driver.then(askForAllEvents);
    // The offer to keep the events of a failed download is taken.
    MessageBox::setAutoAnswer(QMessageBox::Yes);
    mainWindow.on_btnDownlad_clicked();
    QVERIFY(driver.allDone());
    // The dialog's one message comes first; a failure may be followed by the window's offer to
    // keep the events that arrived.
    const QStringList boxes = MessageBox::answeredBoxes();
    QVERIFY(!boxes.isEmpty());
    const AuditStore& shown = mainWindow.auditStore();
    if (boxes.first() == QLatin1String("information: Done")) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(lockBlocks(shown), m_cleanBlocks);
        QCOMPARE(rows(mainWindow, "tableWidget"), shown.displayedEvents.size());
        return;
    }
    QVERIFY2(boxes.first().startsWith(QLatin1String("critical: ")) &&
                 failures.contains(boxes.first().mid(10)),
             qPrintable(boxes.join(QLatin1Char('\n'))));
    const QByteArray kept(reinterpret_cast<const char*>(shown.eventRecordBuffer.data()),
                          AuditFile::eventBlockLength(shown));
    QCOMPARE(kept, m_cleanEvents.left(kept.size()));
    answerEveryBox();
}

// The lock logs an event while it is read, on a line that loses answers: the audit is the log
// before the event or the log after it, never a mix.
void TestE2eFaults::eventLoggedDuringTheDownload()
{
    const QStringList lock{"--events", "25", "--seed", "5"};
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray expected[2];
    for (int after = 0; after < 2; ++after) {
        DevsimProcess clean;
        // Logged at the first lock request: every event request sees the log after it.
        QVERIFY2(startSim(clean, QStringLiteral("keypad"),
                          lock + (after ? QStringList{"--log-event-after", "1"} : QStringList())),
                 qPrintable(clean.error()));
        const QString file = dir.filePath(QStringLiteral("clean%1.caud").arg(after));
        QCOMPARE(
            runCli({"download", "--wait", "10", "-o", file, "--port", clean.linkPath()}).exitCode,
            0);
        auto store = std::make_unique<AuditStore>();
        QVERIFY(AuditFile().load(file, *store));
        expected[after] = lockBlocks(*store);
    }
    QVERIFY(expected[0] != expected[1]);
    for (const char* pointer : {"kept", "moved"}) {
        DevsimProcess sim;
        QVERIFY2(startSim(sim, QStringLiteral("keypad"),
                          lock + QStringList{"--log-event-after", "20", "--drop-every", "6",
                                             "--pointer", pointer}),
                 qPrintable(sim.error()));
        const QString file = dir.filePath(QStringLiteral("faulty.caud"));
        const CliRun run =
            runCli({"download", "--wait", "10", "-o", file, "--port", sim.linkPath()});
        QCOMPARE(run.exitCode, 0);
        auto store = std::make_unique<AuditStore>();
        QVERIFY(AuditFile().load(file, *store));
        const QByteArray got = lockBlocks(*store);
        QVERIFY2(got == expected[0] || got == expected[1], pointer);
    }
}

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
