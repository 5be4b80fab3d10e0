// The users log end to end: the real dialog and worker, and the command-line tool, against the
// device simulator over a pseudo-terminal.

#include "../export/ToolOutput.h"
#include "audit/Settings.h"
#include "dialogs/UsersLogDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"

#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Put ahead of each test's own arguments by startSim, so every simulator in this program starts
// with the same speed option.
const QStringList fast{QStringLiteral("--speed"), QStringLiteral("20")};

// Reads the rows in table order and joins each row's cell texts with plain commas, with no
// quoting, so a row can be compared one to one with a line of the tool's CSV output.
QStringList tableLines(const QTableWidget* table)
{
    QStringList lines;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << table->item(r, c)->text();
        lines << cells.join(QLatin1Char(','));
    }
    return lines;
}
} // namespace

class TestE2eUsersLog : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths return test-only directories, and it is set before any path
    // is looked up.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats),
        // whatever an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
    }
    void init();
    void cleanup() { MessageBox::clearHooks(); }

    void tableAndCommandLine();
    void notSupported();
    void exitDuringDownload();

private:
    bool startSim(DevsimProcess& sim, const QStringList& args);
};

// Each test starts with no recorded boxes and every box answered Ok, so answeredBoxes() holds only
// that test's boxes.
void TestE2eUsersLog::init()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

// Fails when the simulator does not start, or when its ports, once exported, give no device index,
// which the dialog and the tool need.
bool TestE2eUsersLog::startSim(DevsimProcess& sim, const QStringList& args)
{
    if (!sim.start(QStringLiteral("keypad"), fast + args))
        return false;
    sim.exportPorts();
    return sim.deviceIndex() >= 0;
}

void TestE2eUsersLog::tableAndCommandLine()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--seed", "5"}), qPrintable(sim.error()));
    UsersLogBuffer buffer{};
    UsersLogDialog dialog(nullptr, sim.deviceIndex(), QString(), &buffer);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    dialog.open();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 64, 20000);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QCOMPARE(dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 100);
    QVERIFY(dialog.isVisible());
    // The request count for a complete 64-row download; exitDuringDownload checks against it to
    // show that its download was cut short.
    QCOMPARE(sim.log().count("REQ 01 05 2C"), 104);

    const QStringList lines = tableLines(table);
    QVERIFY(lines.at(0).startsWith(QLatin1String("Manager,Master,")));
    QVERIFY(lines.at(0).contains(QLatin1String("/2023 ")));
    QCOMPARE(lines.at(1), QStringLiteral("Manager 02,Corvatex Setup,"));
    QVERIFY(lines.at(3).startsWith(QLatin1String("Master,Corvatex Setup,")));
    // Rows 5 to 16, twelve in all, were installed by a manager.
    for (int row = 5; row < 5 + 12; ++row)
        QVERIFY2(lines.at(row).contains(QLatin1String(",Manager,")), qPrintable(lines.at(row)));
    QVERIFY(lines.at(63).startsWith(QLatin1String("User 59,")));

    QProcess cli;
    cli.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
              {QStringLiteral("users-log"), QStringLiteral("--port"), sim.linkPath()});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList csv =
        QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 65 lines are the header plus the 64 rows shown in the dialog.
    QCOMPARE(csv.size(), 65);
    QCOMPARE(csv.first(), QStringLiteral("User,Installed by,Date"));
    QCOMPARE(csv.mid(1), lines);

    // The same log as a PDF report (without a display) instead of CSV; a place it cannot be
    // written to is refused before the lock is asked.
    QTemporaryDir dir;
    // Counted before the refused run, so the check after it shows that the run asked the lock
    // nothing.
    const int asked = sim.log().count("REQ 01 05 2C");
    QProcess refused;
    refused.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
                  {QStringLiteral("users-log"), QStringLiteral("--port"), sim.linkPath(),
                   QStringLiteral("--xlsx"), dir.filePath(QStringLiteral("missing/log"))});
    QVERIFY(refused.waitForFinished(30000));
    QCOMPARE(refused.exitCode(), 2);
    QCOMPARE(sim.log().count("REQ 01 05 2C"), asked);

    QProcess pdf;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool's environment drops QT_QPA_PLATFORM, so it makes the report without whatever
    // platform the test run sets.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    pdf.setProcessEnvironment(environment);
    pdf.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
              {QStringLiteral("users-log"), QStringLiteral("--port"), sim.linkPath(),
               QStringLiteral("--pdf"), dir.filePath(QStringLiteral("log"))});
    QVERIFY(pdf.waitForFinished(30000));
    QCOMPARE(pdf.exitCode(), 0);
    // The report goes only to the file, and nothing is written to standard output.
    QVERIFY(pdf.readAllStandardOutput().isEmpty());
    // The tool adds the extension: the name "log" becomes "log.pdf".
    const QString path = dir.filePath(QStringLiteral("log.pdf"));
    QVERIFY(pdfInfo(path, QStringLiteral("Title")).startsWith(QLatin1String("Users log - ")));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QLatin1String("Installed by")));
    QVERIFY(text.contains(QLatin1String("User 59")));
}

void TestE2eUsersLog::notSupported()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--no-users-log"}), qPrintable(sim.error()));
    UsersLogBuffer buffer{};
    UsersLogDialog dialog(nullptr, sim.deviceIndex(), QString(), &buffer);
    dialog.open();
    QTRY_COMPARE_WITH_TIMEOUT(MessageBox::answeredBoxes().size(), 1, 10000);
    QCOMPARE(MessageBox::answeredBoxes().first(),
             QStringLiteral("critical: Lock's firmware not compatible with this function"));
    QTRY_VERIFY(!dialog.isWorkerRunning());
    QCOMPARE(dialog.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);
    // The lock's answer to the first request ends the download, so the request is not repeated.
    QCOMPARE(sim.log().count("REQ 01 05 2C"), 1);

    QProcess cli;
    cli.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
              {QStringLiteral("users-log"), QStringLiteral("--port"),
               QString::number(sim.deviceIndex())});
    QVERIFY(cli.waitForFinished(30000));
    // The tool shows an incompatible lock with exit code 5 and a message on standard error.
    QCOMPARE(cli.exitCode(), 5);
    QVERIFY(
        cli.readAllStandardError().contains("Lock's firmware not compatible with this function"));
    QVERIFY(cli.readAllStandardOutput().isEmpty());
}

void TestE2eUsersLog::exitDuringDownload()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {}), qPrintable(sim.error()));
    UsersLogBuffer buffer{};
    // Made on the heap so it can be deleted only after its worker has stopped, not when the scope
    // ends.
    auto* dialog = new UsersLogDialog(nullptr, sim.deviceIndex(), QString(), &buffer);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    // At least five requests have been made, so the download is under way when Exit is clicked.
    QTRY_VERIFY_WITH_TIMEOUT(sim.log().count("REQ 01 05 2C") >= 5, 10000);
    dialog->findChild<QPushButton*>(QStringLiteral("btnExit"))->click();
    // Closed at once, not after the worker.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog->isVisible());
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    // Waits for the worker before the table is checked and the dialog is deleted.
    QTRY_VERIFY(!dialog->isWorkerRunning());
    QCOMPARE(table->rowCount(), 0);
    delete dialog;
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    // Fewer requests than a complete download's 104 shows that the worker stopped early after the
    // dialog closed.
    QVERIFY(sim.log().count("REQ 01 05 2C") < 104);
}

QTEST_MAIN(TestE2eUsersLog)
#include "tst_e2e_userslog.moc"
