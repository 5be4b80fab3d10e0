// The main window against the simulators as a technician meets them: a key programmer on bridge
// 0 and a keypad on bridge 1, downloads, key reads and writes, audit files, and the questions
// that keep an unsaved audit from being lost.

#include "E2eAnswerDownload.h"
#include "app/MainWindow.h"
#include "audit/AuditFile.h"
#include "audit/DallasImage.h"
#include "audit/IniSettings.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"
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
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString cli = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli");
const QString unsavedQuestion =
    QStringLiteral("question: The audit has not been saved. Save it now?");

// Everything the window shows of an audit, as text.
QStringList shownTexts(MainWindow& window, bool withPcDate = true)
{
    QStringList texts;
    for (const char* name : {"tableWidget", "tableWidget_2"}) {
        const auto* table = window.findChild<QTableWidget*>(QLatin1String(name));
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->item(row, column);
                cells << (item ? item->text() : QString());
            }
            texts << cells.join(QLatin1Char('|'));
        }
    }
    const QList<QLabel*> labels = window.findChildren<QLabel*>(QRegularExpression("^label.+"));
    for (const QLabel* label : labels) {
        const QString name = label->objectName();
        if (name.endsWith(QLatin1String("Caption")) ||
            (!withPcDate && name == QLatin1String("labelDlDate2")))
            continue;
        texts << name + QLatin1Char('=') + label->text();
    }
    return texts;
}

QComboBox* interfaceList(MainWindow& window)
{
    return window.findChild<QComboBox*>(QStringLiteral("comboBox"));
}

// Forgets the boxes so far; every box from now on, the window's and its dialogs', is answered
// with Ok unless an answer is queued.
void answerEveryBox()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void chooseInterface(MainWindow& window, int index)
{
    QComboBox* list = interfaceList(window);
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// "caption,value" lines of corvatex-audit-cli info, as value per line.
QStringList cliInfoValues(const QString& path)
{
    QProcess info;
    info.start(cli, {QStringLiteral("info"), path});
    if (!info.waitForFinished(20000) || info.exitCode() != 0)
        return {QStringLiteral("info failed: ") + QString::fromUtf8(info.readAllStandardError())};
    QStringList values;
    const QStringList lines =
        QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        QString value = line.mid(line.indexOf(QLatin1Char(',')) + 1).trimmed();
        if (value.startsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2)
                        .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        values << value;
    }
    return values;
}

// The panel's value labels in the order corvatex-audit-cli info prints them.
QStringList panelValues(MainWindow& window)
{
    QStringList values;
    for (const PanelField& field : informationPanelFields(AuditStore(), 0, 0))
        values << window.findChild<QLabel*>(field.objectName)->text();
    return values;
}

// A key that holds keypad events only: no lock section, no date stamp.
bool saveKeypadOnlyKey(const QString& path)
{
    DallasImageBytes blank{};
    prepareBlankDallasImage(blank);
    QByteArray payload(reinterpret_cast<const char*>(blank.data()), 32);
    QByteArray events(1, '~');
    const char record[] = {0x2A, 0x10, 0x00, 0x00, 0x01, 0x07}; // a valid code of user 07
    events.append(record, 6);
    events.append(QByteArray(6, '\0'));
    payload.append('\0');
    payload.append('A');
    payload.append(char(events.size() >> 8));
    payload.append(char(events.size() & 0xFF));
    payload.append(events);
    payload.append(QByteArray(2, '\0'));
    auto store = std::make_unique<AuditStore>();
    buildDallasImage(payload, store->dallasImage);
    store->auditFromLock = false;
    return AuditFile().save(path, *store, QString());
}

} // namespace

class TestE2eMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keypadOnSecondBridge();
    void unsavedAuditQuestion();
    void interruptedDownloadKept();
    void auditsInTurnShowOnlyTheirOwn();

private:
    bool startBoth(const QStringList& keypadArgs = {});
    QString downloadAndSave(const QString& name, int count);

    DevsimProcess m_programmer;
    DevsimProcess m_keypad;
    TestHome m_dir;
};

void TestE2eMainWindow::initTestCase()
{
    // A home of our own, so that no other test program shares the settings file.
    QVERIFY(m_dir.enter());
}

void TestE2eMainWindow::init()
{
    answerEveryBox();
    FileDialog::clearHooks();
    QFile::remove(settingsFilePath());
    // Each case meets its locks for the first time.
    QFile::remove(QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/archive.sqlite"));
}

void TestE2eMainWindow::cleanup()
{
    MessageBox::clearHooks();
    FileDialog::clearHooks();
    m_programmer.stop();
    m_keypad.stop();
}

// As the demo has them: the programmer first (bridge 0), the keypad second.
bool TestE2eMainWindow::startBoth(const QStringList& keypadArgs)
{
    const QStringList fast{QStringLiteral("--speed"), QStringLiteral("40")};
    if (!m_programmer.start(QStringLiteral("programmer"),
                            fast + QStringList{"--events", "60", "--seed", "11"}))
        return false;
    if (!m_keypad.start(QStringLiteral("keypad"),
                        fast + QStringList{"--events", "120", "--seed", "7"} + keypadArgs))
        return false;
    m_programmer.exportPorts({m_keypad.linkPath()});
    return m_programmer.deviceIndex() == 0 && m_keypad.deviceIndex() == 1;
}

void TestE2eMainWindow::keypadOnSecondBridge()
{
    QVERIFY2(startBoth(), qPrintable(m_programmer.error() + m_keypad.error()));
    const QString keyFile = m_dir.filePath(QStringLiteral("key"));
    QStringList shownKey;
    {
        MainWindow window;
        QComboBox* list = interfaceList(window);
        // Short names, whole in the open list and in the tooltip.
        QCOMPARE(list->itemText(1), m_keypad.interfaceName() + QStringLiteral(" - 1"));
        QCOMPARE(list->currentIndex(), 0);
        chooseInterface(window, 1);
        QCOMPARE(list->toolTip(), list->itemText(1));
        QVERIFY(list->view()->minimumWidth() >=
                list->view()->fontMetrics().horizontalAdvance(list->itemText(1)));

        // Download from the chosen keypad; the list keeps the choice.
        answerDownload(&window, 50);
        window.on_btnDownlad_clicked();
        QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
        QCOMPARE(window.auditStore().lockEvents.size(), 50);
        QVERIFY(window.auditStore().auditFromLock);
        QCOMPARE(list->currentIndex(), 1);
        QVERIFY(window.hasUnsavedAudit());

        // Read a key: the programmer is bridge 0 whatever is chosen; the download is not
        // dropped without asking.
        answerEveryBox();
        MessageBox::setNextAnswer(QMessageBox::Discard);
        window.on_buttonReadDallas_clicked();
        QCOMPARE(MessageBox::answeredBoxes(),
                 QStringList({unsavedQuestion, QStringLiteral("information: Done")}));
        QVERIFY(!window.auditStore().auditFromLock);
        QVERIFY(window.auditStore().displayedEvents.size() > 0);
        QCOMPARE(list->currentIndex(), 1);
        shownKey = shownTexts(window);

        // Creating a key leaves the audit on show as it is.
        answerEveryBox();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        window.on_buttonWriteDallas_clicked();
        QCOMPARE(window.preparedDallasBlocks(), 256);
        QCOMPARE(shownTexts(window), shownKey);
        QCOMPARE(list->currentIndex(), 1);

        // Save gives the file its suffix and writes the audit on show.
        answerEveryBox();
        FileDialog::setNextFileName(keyFile);
        window.on_buttonSave_clicked();
        QCOMPARE(MessageBox::answeredBoxes(), QStringList());
        QVERIFY(!window.hasUnsavedAudit());
        QVERIFY(window.close());
    }
    QCOMPARE(IniSettings(settingsFilePath()).value(QStringLiteral("Interface")).toString(),
             m_keypad.interfaceName() + QStringLiteral(" - 1"));

    answerEveryBox();
    MainWindow reopened;
    // The keypad is chosen again at start.
    QCOMPARE(interfaceList(reopened)->currentIndex(), 1);
    FileDialog::setNextFileName(keyFile + QStringLiteral(".caud"));
    reopened.on_buttonOpen_clicked();
    QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
             qPrintable(MessageBox::answeredBoxes().join('\n')));
    QCOMPARE(shownTexts(reopened), shownKey);
}

void TestE2eMainWindow::unsavedAuditQuestion()
{
    QVERIFY2(startBoth(), qPrintable(m_programmer.error() + m_keypad.error()));
    const QString saved = m_dir.filePath(QStringLiteral("guarded.caud"));
    MainWindow window;
    window.show();
    chooseInterface(window, 1);
    answerDownload(&window, 20);
    window.on_btnDownlad_clicked();
    const QStringList downloaded = shownTexts(window);
    QCOMPARE(window.auditStore().lockEvents.size(), 20);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    MessageBox::clearHooks();

    // Cancel: Open, Download and closing all stop, and the audit stays.
    MessageBox::setAutoAnswer(QMessageBox::Cancel);
    window.on_buttonOpen_clicked();
    window.on_btnDownlad_clicked();
    QVERIFY(!window.close());
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList({unsavedQuestion, unsavedQuestion, unsavedQuestion}));
    QVERIFY(window.isVisible());
    QCOMPARE(shownTexts(window), downloaded);

    // Save runs the normal Save; a cancelled save dialog is not a save, so Open stops.
    answerEveryBox();
    MessageBox::setNextAnswer(QMessageBox::Save);
    FileDialog::setNextFileName(QString());
    window.on_buttonOpen_clicked();
    QCOMPARE(shownTexts(window), downloaded);
    // Saved, then the file dialog of Open comes (cancelled here: an empty audit).
    MessageBox::setNextAnswer(QMessageBox::Save);
    FileDialog::setNextFileName(saved);
    FileDialog::setNextFileName(QString());
    window.on_buttonOpen_clicked();
    QCOMPARE(MessageBox::answeredBoxes(), QStringList({unsavedQuestion, unsavedQuestion}));
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);

    // A saved audit goes without a question.
    answerEveryBox();
    FileDialog::setNextFileName(saved);
    window.on_buttonOpen_clicked();
    QCOMPARE(shownTexts(window), downloaded);
    QVERIFY(!window.hasUnsavedAudit());
    answerDownload(&window, 5);
    window.on_btnDownlad_clicked();
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(window.auditStore().lockEvents.size(), 5);
    answerEveryBox();

    // Discard lets the window close.
    MessageBox::setNextAnswer(QMessageBox::Discard);
    QVERIFY(window.close());
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{unsavedQuestion});
}

void TestE2eMainWindow::interruptedDownloadKept()
{
    // Slow enough that Cancel comes in the middle of the events.
    QVERIFY2(startBoth({"--events", "600"}), qPrintable(m_programmer.error() + m_keypad.error()));
    // Full downloads: a repeat one would end before Cancel comes.
    writeSetting(Setting::onlyNewEvents, 0);
    MainWindow window;
    chooseInterface(window, 1);
    int received = 0;
    answerDownload(&window, 0, [&received](DownloadAuditDialog* dialog) {
        if (dialog->eventsReceived() >= 200 && received == 0) {
            received = dialog->eventsReceived();
            dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
        }
    });
    MessageBox::setNextAnswer(QMessageBox::Yes);
    window.on_btnDownlad_clicked();
    QVERIFY(received >= 200);
    QCOMPARE(MessageBox::answeredBoxes().size(), 1);
    const QString asked = MessageBox::answeredBoxes().first();
    QVERIFY2(asked.startsWith(QStringLiteral("question: Keep the ")), qPrintable(asked));
    const int kept = asked.section(QLatin1Char(' '), 3, 3).toInt();
    QVERIFY2(kept >= received && kept < 600,
             qPrintable(QStringLiteral("kept %1, received %2 at Cancel").arg(kept).arg(received)));
    QCOMPARE(window.auditStore().lockEvents.size(), kept);
    QVERIFY(window.hasUnsavedAudit());
    QStringList partial = shownTexts(window, false);
    // The same as a download limited to that count, but for the partial mark.
    const QString mark = QStringLiteral(" [partial download]");
    const int marked = partial.indexOf(QRegularExpression(QStringLiteral("^labelDlDate=.*")));
    QVERIFY(marked >= 0 && partial.at(marked).endsWith(mark));
    partial[marked].chop(mark.size());

    // What a download limited to that count shows.
    answerEveryBox();
    MessageBox::setNextAnswer(QMessageBox::Discard);
    answerDownload(&window, kept);
    window.on_btnDownlad_clicked();
    QCOMPARE(window.auditStore().lockEvents.size(), kept);
    QCOMPARE(shownTexts(window, false), partial);

    // No: nothing is shown.
    answerEveryBox();
    MessageBox::setNextAnswer(QMessageBox::Discard);
    MessageBox::setNextAnswer(QMessageBox::No);
    received = 0;
    answerDownload(&window, 0, [&received](DownloadAuditDialog* dialog) {
        if (dialog->eventsReceived() >= 10 && received == 0) {
            received = dialog->eventsReceived();
            dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
        }
    });
    window.on_btnDownlad_clicked();
    QCOMPARE(MessageBox::answeredBoxes().size(), 2);
    QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);
    MessageBox::setAutoAnswer(QMessageBox::Discard);
}

QString TestE2eMainWindow::downloadAndSave(const QString& name, int count)
{
    MainWindow window;
    chooseInterface(window, 1);
    answerDownload(&window, count);
    window.on_btnDownlad_clicked();
    const QString path = m_dir.filePath(name);
    FileDialog::setNextFileName(path);
    window.on_buttonSave_clicked();
    return QFileInfo::exists(path) ? path : QString();
}

void TestE2eMainWindow::auditsInTurnShowOnlyTheirOwn()
{
    QVERIFY2(startBoth(), qPrintable(m_programmer.error() + m_keypad.error()));
    const QString lockFile = downloadAndSave(QStringLiteral("lock.caud"), 30);
    QVERIFY(!lockFile.isEmpty());
    // keypadOnSecondBridge saved a key audit; read one when it did not run.
    const QString keyFile = m_dir.filePath(QStringLiteral("key.caud"));
    if (!QFileInfo::exists(keyFile)) {
        MainWindow window;
        window.on_buttonReadDallas_clicked();
        QVERIFY(!window.auditStore().auditFromLock);
        FileDialog::setNextFileName(keyFile);
        window.on_buttonSave_clicked();
        QVERIFY(QFileInfo::exists(keyFile));
    }
    const QString keypadOnly = m_dir.filePath(QStringLiteral("keypad-only.caud"));
    QVERIFY(saveKeypadOnlyKey(keypadOnly));

    answerEveryBox();
    MainWindow window;
    for (const QString& path : {lockFile, keyFile, keypadOnly, lockFile, keypadOnly, keyFile}) {
        FileDialog::setNextFileName(path);
        window.on_buttonOpen_clicked();
        QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
                 qPrintable(MessageBox::answeredBoxes().join('\n')));
        QCOMPARE(panelValues(window), cliInfoValues(path));
        // The window shows what a window that opened only this file shows.
        MainWindow fresh;
        FileDialog::setNextFileName(path);
        fresh.on_buttonOpen_clicked();
        QCOMPARE(shownTexts(window), shownTexts(fresh));
        QVERIFY(window.reportData().configurationValues == fresh.reportData().configurationValues);
    }
}

QTEST_MAIN(TestE2eMainWindow)
#include "tst_e2e_mainwindow.moc"
