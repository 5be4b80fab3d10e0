// The main window as a technician meets it on a desktop, against the keypad simulator: a cable
// pulled in the middle of a download, the marks of a kept partial download, the title, files
// opened from the command line, by a drop and from the recent files, and the questions that
// protect the user.

#include "E2eAnswerDownload.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString keepQuestion = QStringLiteral("question: Keep the ");

} // namespace

class TestE2eDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pulledCableIsNamed_data();
    void pulledCableIsNamed();
    void partialDownloadIsMarked();
    void filesTheDesktopWay();
    void commandLineOpensTheFile();
    void eraseKeyDefaultsToNo();

private:
    bool startKeypad(const QStringList& args = {});

    DevsimProcess m_keypad;
    TestHome m_dir;
};

void TestE2eDesktop::initTestCase()
{
    QVERIFY(m_dir.enter());
}

void TestE2eDesktop::init()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    FileDialog::clearHooks();
    QFile::remove(settingsFilePath());
    QFile::remove(QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/archive.sqlite"));
    // Full downloads: nothing of an earlier case shortens them.
    writeSetting(Setting::onlyNewEvents, 0);
}

void TestE2eDesktop::cleanup()
{
    MessageBox::clearHooks();
    FileDialog::clearHooks();
    m_keypad.stop();
}

bool TestE2eDesktop::startKeypad(const QStringList& args)
{
    if (!m_keypad.start(QStringLiteral("keypad"),
                        QStringList{"--speed", "20", "--events", "600", "--seed", "7"} + args))
        return false;
    m_keypad.exportPorts();
    return m_keypad.deviceIndex() == 0;
}

void TestE2eDesktop::pulledCableIsNamed_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("pull"); // the simulator is stopped under way: the cable pulled
    QTest::addColumn<QString>("message");
    QTest::newRow("cable pulled among the events")
        << QStringList() << true
        << QStringLiteral("The USB interface was disconnected. Check the cable.");
    // The bridge stays; the lock behind the keypad stops answering.
    QTest::newRow("lock stops answering") << QStringList{"--silent-lock-after", "100"} << false
                                          << QStringLiteral("No answer from lock");
}

// A bridge that goes away is named as such; a lock that goes silent behind a bridge that is
// still there keeps its message. Both offer the events read so far.
void TestE2eDesktop::pulledCableIsNamed()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, pull);
    QFETCH(QString, message);
    QVERIFY2(startKeypad(faults), qPrintable(m_keypad.error()));
    MainWindow window;
    window.show();
    bool pulled = false;
    answerDownload(&window, 0, [this, pull, &pulled](DownloadAuditDialog* dialog) {
        if (pull && !pulled && dialog->eventsReceived() >= 50) {
            pulled = true;
            m_keypad.stop();
        }
    });
    MessageBox::setNextAnswer(QMessageBox::Ok);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    window.on_btnDownlad_clicked();
    const QStringList boxes = MessageBox::answeredBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0), QStringLiteral("critical: ") + message);
    QVERIFY2(boxes.at(1).startsWith(keepQuestion), qPrintable(boxes.at(1)));
    const int kept = window.auditStore().lockEvents.size();
    QVERIFY2(kept >= 50 && kept < 600, qPrintable(QString::number(kept)));
    MessageBox::setAutoAnswer(QMessageBox::Discard);
}

// A download kept in part says so in the status line, the title, the report header and the file;
// saved and opened again it is still partial, and stays out of the archive.
void TestE2eDesktop::partialDownloadIsMarked()
{
    QVERIFY2(startKeypad(), qPrintable(m_keypad.error()));
    MainWindow window;
    window.show();
    answerDownload(&window, 0, [](DownloadAuditDialog* dialog) {
        if (dialog->eventsReceived() >= 40)
            dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    });
    MessageBox::setNextAnswer(QMessageBox::Yes);
    window.on_btnDownlad_clicked();
    const int kept = window.auditStore().lockEvents.size();
    QVERIFY(kept >= 40 && kept < 600);
    const QString serial = window.auditStore().lockInfo.serialNumber.trimmed();
    QVERIFY(!serial.isEmpty());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Partial download: %1 events kept").arg(kept));
    QVERIFY2(window.windowTitle().contains(QStringLiteral("(partial)")),
             qPrintable(window.windowTitle()));
    QVERIFY(window.isWindowModified());
    QVERIFY(window.reportData().downloadDate.endsWith(QStringLiteral(" [partial download]")));

    // The first Save offers the lock and the day, in the folder used last.
    IniSettings(settingsFilePath()).setValue(QStringLiteral("LastFolder"), m_dir.path());
    FileDialog::setNextFileName(QString());
    window.on_buttonSave_clicked();
    QCOMPARE(FileDialog::lastOffered(),
             m_dir.filePath(serial + QLatin1Char('_') + QDate::currentDate().toString(Qt::ISODate) +
                            QStringLiteral("_partial.caud")));
    const QString saved = m_dir.filePath(QStringLiteral("partial.caud"));
    FileDialog::setNextFileName(saved);
    window.on_buttonSave_clicked();
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.windowTitle(), QStringLiteral("partial.caud (partial)[*] - Corvatex Audit"));

    MainWindow reopened;
    reopened.openAuditFile(saved);
    QCOMPARE(reopened.auditStore().lockEvents.size(), kept);
    QVERIFY(reopened.document().isPartial());
    QVERIFY(reopened.reportData().downloadDate.endsWith(QStringLiteral(" [partial download]")));
    QVERIFY(!QFileInfo::exists(QFileInfo(settingsFilePath()).absolutePath() +
                               QStringLiteral("/archive.sqlite")));
    MessageBox::setAutoAnswer(QMessageBox::Discard);
}

// The title follows the audit on show; a drop and the recent files open through the unsaved
// guard; Ctrl+N and Ctrl+Q are there; every tool button says what it does.
void TestE2eDesktop::filesTheDesktopWay()
{
    QVERIFY2(startKeypad(), qPrintable(m_keypad.error()));
    const QString example = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    MainWindow window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvatex Audit"));
    answerDownload(&window, 30);
    window.on_btnDownlad_clicked();
    const QString serial = window.auditStore().lockInfo.serialNumber.trimmed();
    QCOMPARE(window.windowTitle(), QStringLiteral("Lock %1[*] - Corvatex Audit").arg(serial));
    QVERIFY(window.isWindowModified());

    // A drop of an audit file asks about the unsaved download first; Cancel keeps it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(example)});
    const auto dropOnto = [&data](QWidget& target) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Cancel);
    QVERIFY(dropOnto(window));
    QTRY_COMPARE(MessageBox::answeredBoxes().size(), 1);
    QCOMPARE(window.auditStore().lockEvents.size(), 30);
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Discard);
    QVERIFY(dropOnto(window));
    QTRY_COMPARE(window.windowTitle(),
                 QStringLiteral("file_lock_v2_example.caud[*] - Corvatex Audit"));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(RecentFiles::read(IniSettings(settingsFilePath())).first(),
             QFileInfo(example).absoluteFilePath());

    // Ctrl+N empties the window; the recent files bring the file back.
    const auto shortcut = [&window](const char* name, const char* keys) {
        auto* action = window.findChild<QAction*>(QLatin1String(name));
        return action && action->shortcut() == QKeySequence(QLatin1String(keys)) ? action : nullptr;
    };
    QAction* newAudit = shortcut("shortcutNew", "Ctrl+N");
    QVERIFY(newAudit);
    newAudit->trigger();
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvatex Audit"));
    auto* recent = window.findChild<RecentFilesMenu*>(QStringLiteral("menuRecentFiles"));
    QVERIFY(recent);
    recent->rebuild();
    for (QAction* action : recent->actions()) {
        if (action->text() == QLatin1String("file_lock_v2_example.caud"))
            action->trigger();
    }
    QVERIFY(window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount() > 0);

    for (QToolButton* button : window.findChildren<QToolButton*>()) {
        if (button->isVisible())
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
    }
    QAction* quit = shortcut("shortcutQuit", "Ctrl+Q");
    QVERIFY(quit);
    quit->trigger();
    QVERIFY(!window.isVisible());
}

// corvatex-audit FILE.caud: the program opens the file at start (it lands in the recent files
// of its settings, and in the archive).
void TestE2eDesktop::commandLineOpensTheFile()
{
    const QString example = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    const QString data = m_dir.filePath(QStringLiteral("program-data"));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = TestHome::toolEnvironment(data);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit"), {example});
    QVERIFY(program.waitForStarted());
    const QString settings = TestHome::toolSettingsFile(data);
    const auto recentOf = [&settings] { return RecentFiles::read(IniSettings(settings)); };
    QTRY_VERIFY_WITH_TIMEOUT(recentOf().contains(QFileInfo(example).absoluteFilePath()), 20000);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

void TestE2eDesktop::eraseKeyDefaultsToNo()
{
    QVERIFY2(startKeypad(), qPrintable(m_keypad.error()));
    MainWindow window;
    MessageBox::setNextAnswer(QMessageBox::No);
    window.on_buttonWriteDallas_clicked();
    QCOMPARE(MessageBox::answeredBoxes().size(), 1);
    QVERIFY(MessageBox::answeredBoxes().first().startsWith(QStringLiteral("question: Warning")));
    QCOMPARE(MessageBox::answeredDefaults(), QList<QMessageBox::StandardButton>{QMessageBox::No});
    QCOMPARE(window.preparedDallasBlocks(), 0);
}

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
