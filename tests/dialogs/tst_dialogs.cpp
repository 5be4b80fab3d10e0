/*
 * Runs the audit tool's modal dialogs against a Script, whose queued answers go back one per
 * request to the bridge the dialog's worker talks through. A Gate can hold the worker inside a
 * chosen request, so a test can cancel, close or inspect widgets while the worker is busy, and
 * must then release it. MessageBox is set to answer every box at once and record it. Each test
 * then checks the recorded boxes and details, the bridge's written requests, linkClosed, and the
 * dialog's result and state. init and cleanup reset these hooks between tests.
 */
#include "../export/ToolOutput.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/ReadDallasDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "dialogs/UsersLogDialog.h"
#include "dialogs/WriteDallasDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "gui/PrintDialog.h"
#include "support/WorkerScript.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace WorkerScript;

namespace {

// Holds the worker inside the request with the given number until released.
struct Gate
{
    // Starts at zero, so the hooked write blocks in acquire until the test calls release once.
    QSemaphore released;
    // Atomic because it is set on the thread making the write and polled by QTRY_VERIFY on the
    // test's thread.
    std::atomic_bool reached{false};

    void install(HookedBridge& bridge, int requestNumber)
    {
        // Replaces any earlier onWrite hook. Requests count from 0, so requestNumber 0 holds the
        // first write and 8 holds the ninth.
        bridge.onWrite = [this, requestNumber](int n) {
            if (n != requestNumber)
                return;
            reached = true;
            // Returns only after release(). A test must release every gate it installs, or the
            // held write and anything waiting on it stay blocked.
            released.acquire();
        };
    }
};

// Builds one reply block for index i from a fixed two-byte header, 32 data bytes counting up from
// i and wrapping at 256, and a crc8 over the 34 bytes before it. For i = 255 the data runs 255, 0,
// 1, ..., 30.
QByteArray keyBlock(int i)
{
    QByteArray a = QByteArray::fromHex("23 04");
    for (int b = 0; b < 32; ++b)
        a.append(char((i + b) & 0xFF));
    // append returns the array itself, so the CRC byte is added in place and the 35-byte array
    // returned.
    return a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
}

// A download dialog of 500 events into the store's blocks, talking through bridge.
std::unique_ptr<DownloadAuditDialog> downloadDialog(AuditStore& store, BridgeBackend& bridge,
                                                    const QString& deviceName = QString())
{
    return std::make_unique<DownloadAuditDialog>(nullptr, 0, deviceName, &store.keypadInfoBlock,
                                                 &store.lockIdentityBlock, &store.lockStatusBlock,
                                                 &store.lockConfigBlock, &store.eventRecordBuffer,
                                                 &store.timeChangeBlock, 500, QString(), bridge);
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressWidgets();
    void progressSlots();
    void downloadAccepted();
    void downloadFailureRejected();
    void unableToOpenSaysWhy_data();
    void unableToOpenSaysWhy();
    void cancelStopsWithoutMessage();
    void closingWaitsForWorker_data();
    void closingWaitsForWorker();
    void messageBoxHoldsBackTheEnd();
    void selectLock_data();
    void selectLock();
    void usersLogFillsTable();
    void usersLogExports_data();
    void usersLogExports();
    void usersLogNotSupported();
    void usersLogExitClosesAtOnce();
    void readDallasSetsDoneFlag();
    void writeDallasShowsNoDone();
};

void TestDialogs::init()
{
    // Test mode points QStandardPaths at test locations, so settingsFilePath and the removal below
    // never touch a real user's settings.
    QStandardPaths::setTestModeEnabled(true);
    // Every setting at its default (the read mode of the link, the display formats), whatever
    // an earlier test program left in the same home.
    QFile::remove(settingsFilePath());
    // Every box is answered at once and recorded.
    MessageBox::clearHooks();
    // Set after clearHooks, so each test starts with no recorded boxes and no callback left by a
    // previous test.
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void TestDialogs::cleanup()
{
    // Also drops hooks a test installed itself, such as setWhileShown, before the next test.
    MessageBox::clearHooks();
}

void TestDialogs::progressWidgets()
{
    Script script; // a silent keypad: the worker keeps waiting
    auto store = std::make_unique<AuditStore>();
    Gate gate;
    // Holds the first request, so the widgets are checked while the worker is busy.
    gate.install(script.bridge, 0);
    {
        // The inner block destroys the dialog before linkClosed is checked below.
        const auto dialog = downloadDialog(*store, script.bridge, QStringLiteral("sim - 0"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvatex Audit"));
        QCOMPARE(dialog->size(), QSize(420, 160));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelWaitingDallas"));
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("labelError"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"));
        QVERIFY(label && bar && error && cancel);
        QCOMPARE(label->text(), QStringLiteral("Waiting for Dallas key..."));
        // A maximum of 0 makes QProgressBar show a busy indicator instead of a value.
        QCOMPARE(bar->maximum(), 0);
        QVERIFY(error->isHidden());
        QCOMPARE(error->size(), QSize(40, 40));
        QCOMPARE(cancel->size(), QSize(75, 25));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QTRY_VERIFY(gate.reached);
        // Cancel comes before release, so the worker finds the stop as soon as its held request
        // returns.
        cancel->click();
        gate.released.release();
    }
    // Checked after the dialog is gone, whose end must have closed the link.
    QVERIFY(script.linkClosed());
}

void TestDialogs::progressSlots()
{
    Script script;
    DallasImageBuffer image{};
    Gate gate;
    gate.install(script.bridge, 0);
    WriteDallasDialog dialog(nullptr, QString(), &image, 256, script.bridge);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    auto* error = dialog.findChild<QLabel*>(QStringLiteral("labelError"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelWaitingDallas"));

    // true switches the bar to a 0..100 range so updateProgress values show; false returns it to
    // busy mode.
    dialog.setProgress(true);
    dialog.updateProgress(42);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 42);
    dialog.setProgress(false);
    QCOMPARE(bar->maximum(), 0);

    // The second argument marks an error: true hides the bar and shows the error label, false
    // restores both.
    dialog.SetText(QStringLiteral("Dallas key not valid"), true);
    QCOMPARE(label->text(), QStringLiteral("Dallas key not valid"));
    QVERIFY(bar->isHidden());
    QVERIFY(!error->isHidden());
    dialog.SetText(QStringLiteral("Waiting for Dallas key..."), false);
    QVERIFY(!bar->isHidden());
    QVERIFY(error->isHidden());

    QTRY_VERIFY(gate.reached);
    // The slot is called directly, as a click would, while the worker is still held.
    dialog.on_buttonCancel_clicked();
    gate.released.release();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Opened after the cancel; finished still arrives once the released worker ends.
    dialog.open();
    QVERIFY(finished.wait());
}

void TestDialogs::downloadAccepted()
{
    Script script;
    // Answers go back in order, one per request; the sixth ends the event list after a single
    // record.
    script.answer(keypadAnswer());
    script.answer(lockStatusAnswer());
    script.answer(lockConfigAnswer());
    script.answer(lockIdentityAnswer("1.04"));
    script.answer(withCrc(QByteArray::fromHex("81 43 18 03 05 0A 14 00 10 01 00 00")));
    script.answer(noMoreRecords());
    auto store = std::make_unique<AuditStore>();
    const auto dialog = downloadDialog(*store, script.bridge);
    // exec runs its own event loop until the worker ends and the Done box has been auto-answered.
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(dialog->succeeded());
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(MessageBox::answeredDetails(),
             QStringList{QStringLiteral("Events read from the lock: 1")});
    QCOMPARE(store->eventRecordBuffer[8], quint8(0x10));
    // The bar counted the events against the 500 asked, and ends full.
    const auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QCOMPARE(bar->maximum(), 500);
    QCOMPARE(bar->value(), 500);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("labelEvents"))->text(),
             QStringLiteral("Events received: 1"));
    // The rate line depends on timing, so only its ending is checked.
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("labelRate"))
                ->text()
                .endsWith(QStringLiteral("elapsed")));
}

void TestDialogs::downloadFailureRejected()
{
    Script script;
    // The first reply refuses, so the worker stops after one request with a critical box and the
    // dialog is rejected.
    script.answer(keypadAnswer(false));
    auto store = std::make_unique<AuditStore>();
    const auto dialog = downloadDialog(*store, script.bridge);
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{
                 QStringLiteral("critical: Please enable download mode (function 7) on keypad")});
}

void TestDialogs::unableToOpenSaysWhy_data()
{
    using Why = BridgeBackend::OpenFailure;
    QTest::addColumn<bool>("keyRead"); // the key read dialog, else the download dialog
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("detail");
    const QString port = QStringLiteral("/dev/ttyUSB3");
    // NotFound and AccessDenied add a reason to the port path; the other codes give the path
    // alone.
    QTest::newRow("not found") << false << int(Why::NotFound) << port
                               << port + QStringLiteral(": No such file or directory");
    QTest::newRow("access denied")
        << false << int(Why::AccessDenied) << port << port + QStringLiteral(": Permission denied");
    QTest::newRow("busy") << false << int(Why::Busy) << port << port;
    QTest::newRow("not a serial port") << false << int(Why::NotSerialPort) << port << port;
    QTest::newRow("other") << false << int(Why::Other) << port << port;
    // With no path set, the detail line is empty.
    QTest::newRow("no path") << false << int(Why::NotFound) << QString() << QString();
    // These rows run the same failures through the key read dialog.
    QTest::newRow("key: access denied")
        << true << int(Why::AccessDenied) << port << port + QStringLiteral(": Permission denied");
    QTest::newRow("key: busy") << true << int(Why::Busy) << port << port;
}

// The box under a failed open: the message as ever, the line under it from the bridge's code.
void TestDialogs::unableToOpenSaysWhy()
{
    QFETCH(bool, keyRead);
    QFETCH(int, why);
    QFETCH(QString, path);
    QFETCH(QString, detail);
    Script script;
    // FailOpen makes opening fail with the code stored in failOpenWith.
    script.bridge.fault = FakeBridge::FailOpen;
    script.bridge.failOpenWith = BridgeBackend::OpenFailure(why);
    // An empty path leaves bridge.paths as Script set it.
    if (!path.isEmpty())
        script.bridge.paths = QStringList{path};
    auto store = std::make_unique<AuditStore>();
    std::unique_ptr<WorkerDialog> dialog;
    if (keyRead)
        dialog = std::make_unique<ReadDallasDialog>(nullptr, QString(), &store->dallasImage, 256,
                                                    nullptr, script.bridge);
    else
        dialog = downloadDialog(*store, script.bridge);
    // The spy must exist before open, since finished can arrive during the wait.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    QVERIFY(finished.wait());
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("critical: Unable to open USB interface")});
    QCOMPARE(MessageBox::answeredDetails(), QStringList{detail});
    // The failed open stops everything before the first request is sent.
    QVERIFY(script.bridge.written.isEmpty());
}

void TestDialogs::cancelStopsWithoutMessage()
{
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockStatusAnswer());
    script.answer(lockConfigAnswer());
    script.answer(lockIdentityAnswer("1.04"));
    // Twenty event records, more than the held fourth NextEvent needs, so the script never runs
    // dry before the gate.
    for (int n = 0; n < 20; ++n)
        script.answer(withCrc(QByteArray::fromHex("81 43 18 03 05 0A 14 00 10 01 00 00")));
    Gate gate;
    gate.install(script.bridge, 8); // the fourth NextEvent
    auto store = std::make_unique<AuditStore>();
    const auto dialog = downloadDialog(*store, script.bridge);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    QTRY_VERIFY(gate.reached);
    dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    QVERIFY(dialog->isVisible()); // stays until the worker has finished
    gate.released.release();
    QVERIFY(finished.wait());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    // Requests 0 to 8: the held one is the last, and no tenth request is sent after the cancel.
    QCOMPARE(script.bridge.written.size(), 9);
    QVERIFY(script.linkClosed());
}

void TestDialogs::closingWaitsForWorker_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

void TestDialogs::closingWaitsForWorker()
{
    QFETCH(bool, escape);
    Script script; // silent keypad: the worker waits for it
    Gate gate;
    gate.install(script.bridge, 3);
    auto store = std::make_unique<AuditStore>();
    // Ownership leaves the unique_ptr so the test deletes the dialog itself, after finished and
    // before checking linkClosed.
    auto* dialog = downloadDialog(*store, script.bridge).release();
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    // Waits until the window is shown before sending keys to it or closing it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_VERIFY(gate.reached);

    // Either path only asks to stop. close() returns false because the close is refused while the
    // worker runs.
    if (escape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QVERIFY(!dialog->close());
    // Still there while the worker is inside its request.
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isWorkerRunning());
    // Stopping lasts from the stop request until the worker returns.
    QCOMPARE(dialog->state(), WorkerDialog::State::Stopping);
    QCOMPARE(finished.count(), 0);

    gate.released.release();
    QVERIFY(finished.wait());
    // finished carries the result code as its first argument.
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog->isWorkerRunning());
    QCOMPARE(dialog->state(), WorkerDialog::State::Ended);
    delete dialog;
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QVERIFY(script.linkClosed());
    // The stop was seen at the start of the next keypad pass.
    QCOMPARE(script.bridge.written.size(), 4);
}

void TestDialogs::messageBoxHoldsBackTheEnd()
{
    Script script;
    script.answer(keypadAnswer(false));
    auto store = std::make_unique<AuditStore>();
    const auto dialog = downloadDialog(*store, script.bridge);
    bool visibleAfterFinish = false;
    // The box stays open until the worker's finished() has arrived behind it.
    MessageBox::setWhileShown([&] {
        QTRY_VERIFY(!dialog->isWorkerRunning());
        // EndHeld: the worker has finished, but the dialog's end waits for the box.
        QCOMPARE(dialog->state(), WorkerDialog::State::EndHeld);
        visibleAfterFinish = dialog->isVisible();
    });
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    QVERIFY(finished.wait());
    QVERIFY(visibleAfterFinish);
    QCOMPARE(dialog->state(), WorkerDialog::State::Ended);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestDialogs::selectLock_data()
{
    QTest::addColumn<QString>("typed"); // "-" keeps the default text
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("default 500") << "-" << true << 500;
    QTest::newRow("9999") << "9999" << true << 9999;
    // An emptied edit yields a count of 0.
    QTest::newRow("empty") << "" << true << 0;
    // Letters are refused as they are typed, so only 12 remains.
    QTest::newRow("letters refused") << "12ab" << true << 12;
    // Cancel leaves value at its starting -1.
    QTest::newRow("cancel") << "77" << false << -1;
}

void TestDialogs::selectLock()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, count);

    // -1 shows whether the dialog wrote a count back.
    int value = -1;
    SelectLockDialog dialog(nullptr, &value);
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("500"));
    // Four characters allow counts up to 9999.
    QCOMPARE(edit->maxLength(), 4);
    // 3 puts the cursor at the end of "500".
    QCOMPARE(edit->cursorPosition(), 3);
    // The proposed count is selected, so typing replaces it.
    QCOMPARE(edit->selectedText(), QStringLiteral("500"));
    if (typed != QLatin1String("-")) {
        // Clearing matters for the empty row, where no key replaces the selection.
        edit->clear();
        QTest::keyClicks(edit, typed);
    }
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    dialog
        .findChild<QPushButton*>(ok ? QStringLiteral("pushButtonOk")
                                    : QStringLiteral("pushButtonCancel"))
        ->click();
    // The click finishes the dialog synchronously, so one finished is counted without waiting.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(value, count);
}

void TestDialogs::usersLogFillsTable()
{
    Script script;
    script.answer(keypadAnswer());
    // 104 per-user answers follow; only the one at u = 60 is a record.
    script.answer(lockIdentityAnswer("1.05", QByteArray(104, '5')));
    for (int u = 0; u < 104; ++u) {
        script.answer(u == 60 ? withCrc(QByteArray::fromHex("81 43 18 01 05 0A 14 1E 01 50"))
                              : noMoreRecords());
    }
    UsersLogBuffer buffer{};
    UsersLogDialog dialog(nullptr, 0, QString(), &buffer, script.bridge);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Users log"));
    QCOMPARE(dialog.size(), QSize(538, 430));
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Installed by"));
    dialog.open();
    // Polls while the worker fills the table.
    QTRY_COMPARE(table->rowCount(), 64);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Manager"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Master"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("05/01/2024 10.20.30"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Corvatex Setup"));
    QCOMPARE(dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 100);
    QVERIFY(dialog.isVisible()); // stays open for reading
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestDialogs::usersLogExports_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("written"); // the file, or empty when printed
    QTest::newRow("workbook") << "buttonExportXlsx"
                              << "log.xlsx";
    QTest::newRow("PDF") << "buttonExportPdf"
                         << "log.pdf";
    QTest::newRow("print") << "buttonPrint" << QString();
}

void TestDialogs::usersLogExports()
{
    QFETCH(QString, button);
    QFETCH(QString, written);
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockIdentityAnswer("1.05", QByteArray(104, '5')));
    for (int u = 0; u < 104; ++u) {
        script.answer(u == 60 ? withCrc(QByteArray::fromHex("81 43 18 01 05 0A 14 1E 01 50"))
                              : noMoreRecords());
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The print answer writes to this PDF, so printing can be checked like an export.
    const QString printed = dir.filePath("printed.pdf");
    FileDialog::clearHooks();
    // Given without an extension; the rows expect log.xlsx or log.pdf, so the export adds it.
    FileDialog::setNextFileName(dir.filePath("log"));
    PrintDialog::clearHooks();
    // Answers the print dialog in place of the user: it sends output to a file and accepts.
    PrintDialog::setNextAnswer([&](QPrinter* printer) {
        printer->setOutputFileName(printed);
        return true;
    });

    UsersLogBuffer buffer{};
    UsersLogDialog dialog(nullptr, 0, QString(), &buffer, script.bridge);
    auto* action = dialog.findChild<QPushButton*>(button);
    QVERIFY(action);
    QVERIFY(!action->isEnabled()); // nothing to export before the log is read
    dialog.open();
    QTRY_COMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 64);
    QVERIFY(action->isEnabled());
    action->click();

    if (written.isEmpty()) {
        QCOMPARE(PrintDialog::answeredTitles().size(), 1);
        QVERIFY(MessageBox::answeredBoxes().isEmpty());
    } else {
        QCOMPARE(MessageBox::answeredBoxes(),
                 QStringList{QStringLiteral("information: Users log successfully exported")});
    }
    const QString path = written.isEmpty() ? printed : dir.filePath(written);
    QVERIFY(QFile::exists(path));
    if (written.endsWith(QLatin1String(".xlsx"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An xlsx workbook is a ZIP archive, and a ZIP file begins with "PK".
        QCOMPARE(file.read(2), QByteArray("PK"));
    } else {
        // Which lock, when it was read, and the table as shown.
        if (!written.isEmpty()) {
            QVERIFY2(pdfInfo(path, "Title").startsWith("Users log - LOCK01 123456 - "),
                     qPrintable(pdfInfo(path, "Title")));
        }
        const QString text = pdfText(path);
        for (const char* shown : {"Corvatex Audit", "Serial number:", "123456", "Installed by",
                                  "Corvatex Setup", "05/01/2024 10.20.30", "User 59"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
    }
    // Cleared here because init resets only the message box hooks.
    FileDialog::clearHooks();
    PrintDialog::clearHooks();
}

void TestDialogs::usersLogNotSupported()
{
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockIdentityAnswer());
    // This status reply after the identity makes the dialog report the users log as unsupported.
    script.answer(statusAnswer(0x8A));
    UsersLogBuffer buffer{};
    UsersLogDialog dialog(nullptr, 0, QString(), &buffer, script.bridge);
    dialog.open();
    QTRY_COMPARE(MessageBox::answeredBoxes().size(), 1);
    QCOMPARE(MessageBox::answeredBoxes().first(),
             QStringLiteral("critical: Lock's firmware not compatible with this function"));
    // The box can be answered before the worker ends, so the end is waited for separately.
    QTRY_VERIFY(!dialog.isWorkerRunning());
    QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);
}

void TestDialogs::usersLogExitClosesAtOnce()
{
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockIdentityAnswer());
    for (int u = 0; u < 104; ++u)
        script.answer(noMoreRecords());
    Gate gate;
    // Holds the thirteenth request, inside the per-user reads.
    gate.install(script.bridge, 12);
    UsersLogBuffer buffer{};
    auto* dialog = new UsersLogDialog(nullptr, 0, QString(), &buffer, script.bridge);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    QTRY_VERIFY(gate.reached);
    dialog->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
    // Exit finishes the dialog at once, without waiting for the held worker.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog->isVisible());

    // Destroying the dialog waits for the worker, which still holds its success flag.
    std::thread releaser([&gate] {
        // Released from another thread because delete blocks this thread until the worker returns.
        // Without it, delete and the held worker would wait on each other forever.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.released.release();
    });
    delete dialog;
    releaser.join();
    QVERIFY(script.linkClosed());
    // Requests 0 to 12, the held one last.
    QCOMPARE(script.bridge.written.size(), 13);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestDialogs::readDallasSetsDoneFlag()
{
    Script script;
    // A first answer, then one 35-byte block for each of the 256 blocks.
    script.answer(QByteArray::fromHex("0B 06 0C 00 00 00 00 00 00 00 00"));
    for (int i = 0; i < 256; ++i)
        script.answer(keyBlock(i));
    DallasImageBuffer image{};
    bool done = false;
    // &done lets the dialog report success to its caller.
    ReadDallasDialog dialog(nullptr, QString(), &image, 256, &done, script.bridge);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QVERIFY(finished.wait());
    QVERIFY(done);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    // Block i's first data byte is i, so 255 at offset 32 × 255 shows the 256th block stored in
    // its 32-byte slot.
    QCOMPARE(image[32 * 255], quint8(255));
}

void TestDialogs::writeDallasShowsNoDone()
{
    Script script;
    script.answer(QByteArray::fromHex("0B 06 0C 00 00 00 00 00 00 00 00"));
    for (int i = 0; i < 256; ++i)
        script.answer(QByteArray::fromHex("03 05 00"));
    DallasImageBuffer image{};
    WriteDallasDialog dialog(nullptr, QString(), &image, 256, script.bridge);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QVERIFY(finished.wait());
    // A successful write shows no box, unlike the read.
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    // One write for the first request plus one for each of the 256 blocks.
    QCOMPARE(script.bridge.written.size(), 257);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
