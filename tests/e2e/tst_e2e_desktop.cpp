// The main window as a technician meets it on a desktop, against the keypad simulator: a cable
// pulled in the middle of a download, the marks of a kept partial download, and the questions
// that protect the user.

#include "app/MainWindow.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString keepQuestion = QStringLiteral("question: Keep the ");

// Answers the number-of-events dialog with count, then runs whileRunning on the download dialog
// every 10 ms until the download ends.
void answerDownload(QObject* owner, int count,
                    std::function<void(DownloadAuditDialog*)> whileRunning = {})
{
    auto* timer = new QTimer(owner);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, count, whileRunning, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* download = qobject_cast<DownloadAuditDialog*>(modal);
        if (download && whileRunning) {
            whileRunning(download);
            return;
        }
        if (*answered && !download) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* select = qobject_cast<SelectLockDialog*>(modal)) {
            select->findChild<QLineEdit*>(QStringLiteral("lineEdit"))
                ->setText(QString::number(count));
            *answered = true;
            select->on_pushButtonOk_clicked();
        }
    });
    timer->start(10);
}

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

QTEST_MAIN(TestE2eDesktop)
#include "tst_e2e_desktop.moc"
