// The window and its archive against the simulator: a repeat download asks the lock only for
// what the archive lacks and shows what a full download shows, and an archive that cannot be
// opened is said once while downloads go on in full.

#include "AuditFile.h"
#include "AuditStore.h"
#include "DevsimProcess.h"
#include "DownloadAuditDialog.h"
#include "E2eShownAudit.h"
#include "FileDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "SelectLockDialog.h"
#include "Settings.h"
#include "TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

constexpr int lockEvents = 40;

QStringList eventRows(MainWindow& window)
{
    QStringList rows;
    const auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            cells << (item ? item->text() : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Forgets the boxes so far; every box from now on is answered with Ok unless an answer is
// queued.
void answerEveryBox()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

QString archivePath()
{
    return QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/archive.sqlite");
}

// Answers the count dialog with every event and the box as given; *counts gets the download
// dialog's last line as it closes.
void answerDownload(QObject* owner, bool onlyNew, QString* counts)
{
    auto* timer = new QTimer(owner);
    auto answered = std::make_shared<bool>(false);
    auto watched = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* download = qobject_cast<DownloadAuditDialog*>(modal)) {
            if (!*watched) {
                *watched = true;
                QObject::connect(download, &QDialog::finished, [download, counts] {
                    *counts = download->findChild<QLabel*>(QStringLiteral("labelEvents"))->text();
                });
            }
            return;
        }
        if (*answered) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* select = qobject_cast<SelectLockDialog*>(modal)) {
            select->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("0"));
            select->findChild<QCheckBox*>(QStringLiteral("checkBoxOnlyNew"))->setChecked(onlyNew);
            *answered = true;
            select->on_pushButtonOk_clicked();
        }
    });
    timer->start(10);
}

} // namespace

class TestE2eWindowArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void repeatDownload();
    void archiveNotADatabase();

private:
    QString download(MainWindow& window, bool onlyNew);
    QString saveShown(MainWindow& window, const QString& name);

    TestHome m_dir;
};

void TestE2eWindowArchive::initTestCase()
{
    // A home of our own, so that no other test program shares the settings file.
    QVERIFY(m_dir.enter());
}

void TestE2eWindowArchive::init()
{
    answerEveryBox();
    FileDialog::clearHooks();
    QFile::remove(settingsFilePath());
    QFile::remove(archivePath());
}

void TestE2eWindowArchive::cleanup()
{
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

QString TestE2eWindowArchive::download(MainWindow& window, bool onlyNew)
{
    QString counts;
    answerDownload(&window, onlyNew, &counts);
    window.on_btnDownlad_clicked();
    return counts;
}

QString TestE2eWindowArchive::saveShown(MainWindow& window, const QString& name)
{
    const QString path = m_dir.filePath(name);
    FileDialog::setNextFileName(path);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    window.on_buttonSave_clicked();
    return path;
}

void TestE2eWindowArchive::repeatDownload()
{
    constexpr int gain = 6;
    const QStringList simArgs{"--speed", "50", "--events", QString::number(lockEvents),
                              "--seed",  "5",  "--gain",   QString::number(gain)};
    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"), simArgs), qPrintable(sim.error()));
    sim.exportPorts();

    // The first visit fills the fresh archive; the lock then gains its events.
    {
        MainWindow window;
        download(window, true);
        // The download dialog's "Done" and no box of the window.
        QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
        QCOMPARE(window.auditStore().lockEvents.size(), lockEvents);
    }
    QVERIFY(QFileInfo::exists(archivePath()));
    // The box is remembered.
    QCOMPARE(readSetting(Setting::onlyNewEvents), 1);

    answerEveryBox();
    const int before = sim.eventRequests();
    MainWindow window;
    const QString counts = download(window, true);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(sim.eventRequests() - before, gain + 3);
    QCOMPARE(counts, QStringLiteral("Events from the lock: %1, from the archive: %2")
                         .arg(gain + 3)
                         .arg(lockEvents - 3));
    // It stays in view in the window once the dialog has gone.
    QCOMPARE(window.statusBar()->currentMessage(), counts);
    QCOMPARE(window.auditStore().lockEvents.size(), lockEvents + gain);
    const QStringList repeatRows = eventRows(window);
    const QString repeat = saveShown(window, QStringLiteral("repeat.caud"));
    sim.stop();

    // The same lock at the same state, downloaded in full with the box off: one short visit
    // makes it gain the same events.
    DevsimProcess twin;
    QVERIFY2(twin.start(QStringLiteral("keypad"), simArgs), qPrintable(twin.error()));
    twin.exportPorts();
    QFile::remove(archivePath());
    MainWindow fresh;
    download(fresh, false);
    MessageBox::setNextAnswer(QMessageBox::Discard);
    const int beforeFull = twin.eventRequests();
    download(fresh, false);
    // A full download asks once more, for the end of the log.
    QCOMPARE(twin.eventRequests() - beforeFull, lockEvents + gain + 1);
    QCOMPARE(readSetting(Setting::onlyNewEvents), 0);
    QVERIFY(fresh.statusBar()->currentMessage().isEmpty());
    QCOMPARE(eventRows(fresh), repeatRows);
    const QString full = saveShown(fresh, QStringLiteral("full.caud"));
    const QByteArray expected = E2eShownAudit::eventBlock(full);
    QCOMPARE(expected.size(), 12 * (lockEvents + gain));
    QCOMPARE(E2eShownAudit::eventBlock(repeat), expected);
}

void TestE2eWindowArchive::archiveNotADatabase()
{
    QVERIFY(QDir().mkpath(QFileInfo(archivePath()).absolutePath()));
    const QByteArray foreign(4096, 'x');
    {
        QFile file(archivePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(foreign), foreign.size());
    }
    DevsimProcess sim;
    QVERIFY2(
        sim.start(QStringLiteral("keypad"), {"--speed", "50", "--events", "20", "--seed", "6"}),
        qPrintable(sim.error()));
    sim.exportPorts();

    MainWindow window;
    MessageBox::setNextAnswer(QMessageBox::Ok);
    download(window, true);
    // The window's one box about the archive, and the download dialog's "Done".
    const QStringList boxes = MessageBox::answeredBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.count(QStringLiteral("information: Done")), 1);
    const QString archiveBox = boxes.at(boxes.first().startsWith(QStringLiteral("information: ")));
    QVERIFY2(archiveBox.startsWith(QStringLiteral("critical: ")), qPrintable(archiveBox));
    QCOMPARE(window.auditStore().lockEvents.size(), 20);
    QCOMPARE(sim.eventRequests(), 20 + 1); // every event and the end of the log
    const QStringList shown = eventRows(window);
    QCOMPARE(shown.size(), 20);

    // Once per run: the next download says nothing of the archive and is full again.
    answerEveryBox();
    MessageBox::setNextAnswer(QMessageBox::Discard);
    download(window, true);
    QCOMPARE(MessageBox::answeredBoxes().size(), 2);
    QVERIFY(MessageBox::answeredBoxes().first().startsWith(QStringLiteral("question: ")));
    QCOMPARE(MessageBox::answeredBoxes().at(1), QStringLiteral("information: Done"));
    QCOMPARE(sim.eventRequests(), 2 * (20 + 1));
    QCOMPARE(eventRows(window), shown);

    // The file is left as it was.
    QFile file(archivePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), foreign);
    MessageBox::setAutoAnswer(QMessageBox::Discard);
}

QTEST_MAIN(TestE2eWindowArchive)
#include "tst_e2e_window_archive.moc"
