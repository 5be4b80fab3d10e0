// The window and its archive against the simulator: a repeat download asks the lock only for
// what the archive lacks and shows what a full download shows, an archive that cannot be
// opened is said once while downloads go on in full, a download that failed is not archived,
// and an archive held by another program keeps the window responsive and ends in "busy".

#include "E2eShownAudit.h"
#include "PgCluster.h"
#include "app/MainWindow.h"
#include "archive/Archive.h"
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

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

// Another program's session holding a lock in an open transaction, on a thread of its own (Qt's
// connections belong to their thread), until release() or at most a minute.
class LockHolder
{
public:
    ~LockHolder()
    {
        release();
        if (m_thread.joinable())
            m_thread.join();
    }

    // configure sets up the connection (driver given); statements take the lock. An empty
    // answer once the lock is held, else the error.
    QString hold(const QString& driver, const std::function<void(QSqlDatabase&)>& configure,
                 const QStringList& statements)
    {
        std::promise<QString> held;
        std::future<QString> answer = held.get_future();
        m_thread = std::thread([=, held = std::move(held)]() mutable {
            const QString name = QStringLiteral("holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
                configure(db);
                QString error;
                QSqlQuery query(db);
                if (!db.open())
                    error = db.lastError().text();
                for (const QString& statement : statements) {
                    if (error.isEmpty() && !query.exec(statement))
                        error = statement + QStringLiteral(": ") + query.lastError().text();
                }
                held.set_value(error);
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
                query.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return QStringLiteral("no answer from the holding session");
        return answer.get();
    }

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_released = false;
};

void setArchiveUrl(const QString& url)
{
    IniSettings(settingsFilePath()).setValue(QStringLiteral("ArchiveUrl"), url);
}

// Audits the archive holds, read the way another program would.
int archivedAudits(const QString& driver, const std::function<void(QSqlDatabase&)>& configure)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("count"));
        configure(db);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT count(*) FROM archive_audit")) &&
            query.next())
            count = query.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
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
    void failedDownloadNotArchived();
    void archiveBusy_data();
    void archiveBusy();

private:
    QString download(MainWindow& window, bool onlyNew);
    QString saveShown(MainWindow& window, const QString& name);

    TestHome m_dir;
    std::unique_ptr<PgCluster> m_cluster;
};

void TestE2eWindowArchive::initTestCase()
{
    // A home of our own, so that no other test program shares the settings file.
    QVERIFY(m_dir.enter());
    if (PgCluster::available()) {
        m_cluster = std::make_unique<PgCluster>();
        QString error;
        QVERIFY2(m_cluster->start(error), qPrintable(error + m_cluster->log()));
    }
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

// The lock goes away after some events; the technician keeps them: they are shown, unsaved,
// and the archive gets nothing of them.
void TestE2eWindowArchive::failedDownloadNotArchived()
{
    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"),
                       {"--speed", "50", "--events", "40", "--seed", "7", "--unplug-after", "20"}),
             qPrintable(sim.error()));
    sim.exportPorts();
    MainWindow window;
    MessageBox::setAutoAnswer(QMessageBox::Yes);
    download(window, false);
    const QStringList boxes = MessageBox::answeredBoxes();
    QVERIFY2(!boxes.isEmpty() && boxes.last().startsWith(QStringLiteral("question: Keep the ")),
             qPrintable(boxes.join(QLatin1Char('\n'))));
    QVERIFY(window.hasUnsavedAudit());
    const int kept = window.auditStore().lockEvents.size();
    QVERIFY(kept > 0 && kept < 40);
    // Nothing was archived, nor was the archive even made.
    QVERIFY(!QFileInfo::exists(archivePath()));
}

void TestE2eWindowArchive::archiveBusy_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("sqlite") << false << false;
    QTest::newRow("postgresql") << true << false;
    QTest::newRow("postgresql, cancelled") << true << true;
}

// Another program holds the lock's row (PostgreSQL) or the archive's write lock (SQLite) while
// the window archives a download of that lock: the window serves its events all along, shows
// its progress with Cancel, and ends with "busy" within the time-out (or at once on Cancel);
// the audit stays on show, unsaved, and the archive holds only the first download.
void TestE2eWindowArchive::archiveBusy()
{
    QFETCH(bool, postgres);
    QFETCH(bool, cancel);
    if (postgres && !m_cluster)
        QSKIP("PostgreSQL server binaries are missing");
    std::function<void(QSqlDatabase&)> configure;
    QString driver;
    if (postgres) {
        const QString database = QStringLiteral("busy%1").arg(cancel ? 2 : 1);
        QString error;
        QVERIFY2(m_cluster->createDatabase(database, error), qPrintable(error));
        setArchiveUrl(m_cluster->url(database));
        driver = QStringLiteral("QPSQL");
        configure = [this, database](QSqlDatabase& db) {
            db.setHostName(m_cluster->socketDir());
            db.setUserName(PgCluster::user());
            db.setPassword(PgCluster::password());
            db.setDatabaseName(database);
        };
    } else {
        driver = QStringLiteral("QSQLITE");
        configure = [](QSqlDatabase& db) { db.setDatabaseName(archivePath()); };
    }
    DevsimProcess sim;
    QVERIFY2(
        sim.start(QStringLiteral("keypad"), {"--speed", "50", "--events", "20", "--seed", "8"}),
        qPrintable(sim.error()));
    sim.exportPorts();

    auto owned = std::make_unique<MainWindow>();
    MainWindow& window = *owned;
    download(window, false);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(archivedAudits(driver, configure), 1);
    const QString serial = window.auditStore().lockInfo.serialNumber;
    QVERIFY(!serial.isEmpty());

    LockHolder holder;
    const QStringList statements =
        postgres ? QStringList{QStringLiteral("BEGIN"),
                               QStringLiteral("SELECT id FROM archive_lock WHERE identity = '%1'"
                                              " FOR UPDATE")
                                   .arg(serial)}
                 : QStringList{QStringLiteral("BEGIN IMMEDIATE")};
    const QString held = holder.hold(driver, configure, statements);
    QVERIFY2(held.isEmpty(), qPrintable(held));

    // From the download dialog's end: how long the window waits on the archive, and how often
    // a timer fires while its progress dialog is up.
    QElapsedTimer waited;
    int ticks = 0;
    bool progressShown = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (qobject_cast<DownloadAuditDialog*>(modal)) {
            waited.start();
            return;
        }
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        if (!progress || progress->objectName() != QLatin1String("archiveProgress"))
            return;
        progressShown = true;
        ++ticks;
        if (cancel && ticks == 5)
            progress->findChild<QPushButton*>()->click();
    });
    watcher.start(20);
    answerEveryBox();
    MessageBox::setNextAnswer(QMessageBox::Discard); // the first download was never saved
    download(window, false);
    const qint64 elapsed = waited.elapsed();
    watcher.stop();

    QVERIFY(progressShown);
    const QStringList boxes = MessageBox::answeredBoxes();
    if (cancel) {
        QCOMPARE(ticks, 5);
        QVERIFY2(elapsed < Archive::lockTimeoutMs, qPrintable(QString::number(elapsed)));
        // Cancelled: nothing to say.
        QCOMPARE(boxes.size(), 2);
    } else {
        QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));
        QVERIFY2(elapsed >= Archive::lockTimeoutMs / 2 && elapsed < 3 * Archive::lockTimeoutMs,
                 qPrintable(QString::number(elapsed)));
        QCOMPARE(boxes.size(), 3);
        QCOMPARE(boxes.at(2), QStringLiteral("warning: The audit was not added to the archive."));
        QVERIFY2(MessageBox::answeredDetails().at(2).contains(QLatin1String("is busy")),
                 qPrintable(MessageBox::answeredDetails().at(2)));
    }
    QVERIFY(boxes.at(0).startsWith(QStringLiteral("question: The audit has not been saved")));
    QCOMPARE(boxes.at(1), QStringLiteral("information: Done"));
    QCOMPARE(window.auditStore().lockEvents.size(), 20);
    QCOMPARE(eventRows(window).size(), 20);
    QVERIFY(window.hasUnsavedAudit());

    // Let go: a cancelled import, now free to go on, keeps nothing either (the window waits
    // for it as it goes).
    holder.release();
    owned.reset();
    QCOMPARE(archivedAudits(driver, configure), 1);
}

QTEST_MAIN(TestE2eWindowArchive)
#include "tst_e2e_window_archive.moc"
