// A full disk, end to end: saving an audit file where a good one already exists, from the main
// window and from the command-line tool, when the disk takes only a few bytes more. The good
// file stays as it was, the failure is reported, and no half-written file is left behind.
// The full disk is a file size limit (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write
// past it fails as one on a full disk does instead of ending the process. Also the output
// folder removed while the tool downloads: the file is not written, the archive still gets the
// download, and the exit status names the file.

#include "app/MainWindow.h"
#include "archive/Archive.h"
#include "audit/AuditFile.h"
#include "audit/Settings.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QDir>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString exampleFile = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
const QString cli = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli");

// The command-line tool on a disk that takes at most limit bytes per file.
class LimitedProcess : public QProcess
{
public:
    explicit LimitedProcess(rlim_t limit) : m_limit(limit)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier([this] { limitChild(); });
#endif
    }

protected:
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    void setupChildProcess() override
    {
        limitChild();
    }
#endif

private:
    void limitChild()
    {
        // Between fork and exec: only async-signal-safe calls.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = m_limit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    rlim_t m_limit;
};

// The same limit on this process while the object lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList cells(MainWindow& window)
{
    QStringList texts;
    const auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    }
    return texts;
}

// A good audit file at path, different from the example file it is made of.
bool writeGoodFile(const QString& path)
{
    auto store = std::make_unique<AuditStore>();
    AuditFile file;
    return file.load(exampleFile, *store) && file.save(path, *store, QStringLiteral("kept"));
}

} // namespace

class TestE2eFaultsDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats),
        // whatever an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
    }
    void cleanup()
    {
        MessageBox::clearHooks();
        FileDialog::clearHooks();
    }

    void mainWindowSave();
    void commandLine_data();
    void commandLine();
    void outputGoneDuringDownload();
};

void TestE2eFaultsDisk::mainWindowSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("audit.caud"));
    QVERIFY(writeGoodFile(target));
    const QByteArray good = contents(target);
    QVERIFY(!good.isEmpty());

    MainWindow window;
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    // Opened once with room to spare, so the archive exists and already holds this audit.
    FileDialog::setNextFileName(exampleFile);
    window.on_buttonOpen_clicked();
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    {
        FileSizeLimit full(64);
        QVERIFY(full.ok());
        // Opening reads only: it works on a full disk.
        FileDialog::setNextFileName(exampleFile);
        window.on_buttonOpen_clicked();
        const int shown =
            window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount();
        QVERIFY(shown > 0);
        QVERIFY(MessageBox::answeredBoxes().isEmpty());

        FileDialog::setNextFileName(target);
        window.on_buttonSave_clicked();
        QCOMPARE(MessageBox::answeredBoxes(),
                 QStringList{QStringLiteral("critical: Unable to save the audit file")});
        QCOMPARE(window.findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), shown);
    }
    QCOMPARE(contents(target), good);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("audit.caud")});

    // With room again the same Save goes through, and the file opens as what was shown.
    QVERIFY(!cells(window).isEmpty());
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    FileDialog::setNextFileName(target);
    window.on_buttonSave_clicked();
    QCOMPARE(MessageBox::answeredBoxes(), QStringList());
    QVERIFY(!window.hasUnsavedAudit());
    QVERIFY(contents(target) != good);
    MainWindow reopened;
    FileDialog::setNextFileName(target);
    reopened.on_buttonOpen_clicked();
    QCOMPARE(cells(reopened), cells(window));
}

void TestE2eFaultsDisk::commandLine_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("command");
    // A lock audit of 60 events is about 1.5 kB. (read-key saves through the same writer; a
    // whole key read costs 256 exchanges, so it is left out here.)
    QTest::newRow("download") << "keypad" << QStringList{"--events", "60"} << "download";
}

void TestE2eFaultsDisk::commandLine()
{
    QFETCH(QString, device);
    QFETCH(QStringList, simArgs);
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("audit.caud"));
    QVERIFY(writeGoodFile(target));
    const QByteArray good = contents(target);

    DevsimProcess sim;
    QVERIFY2(sim.start(device, QStringList{"--speed", "20"} + simArgs), qPrintable(sim.error()));
    LimitedProcess tool(rlim_t(good.size()));
    tool.setProcessEnvironment(TestHome::toolEnvironment(dir.filePath(QStringLiteral("data"))));
    tool.start(cli,
               {command, QStringLiteral("--port"), sim.linkPath(), QStringLiteral("-o"), target});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // The device part succeeded: the status is the file's, not a device failure's.
    QCOMPARE(tool.exitCode(), 6);
    QVERIFY(tool.readAllStandardError().contains("Unable to save the audit file"));
    QCOMPARE(contents(target), good);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("audit.caud")});
}

void TestE2eFaultsDisk::outputGoneDuringDownload()
{
    constexpr int events = 200;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString archive = dir.filePath(QStringLiteral("archive.sqlite"));

    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"),
                       {"--speed", "20", "--events", QString::number(events), "--seed", "3"}),
             qPrintable(sim.error()));
    QProcess tool;
    tool.setProcessEnvironment(TestHome::toolEnvironment(dir.filePath(QStringLiteral("data"))));
    tool.start(cli, {QStringLiteral("download"), QStringLiteral("--port"), sim.linkPath(),
                     QStringLiteral("--archive"), archive, QStringLiteral("-o"),
                     folder + QStringLiteral("/audit.caud")});
    // The events are on their way (a percentage): the folder goes.
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += tool.readAllStandardError()).contains("%\n"), 30000);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(tool.waitForFinished(60000));
    err += tool.readAllStandardError();
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 6);
    QVERIFY2(err.contains("Unable to save the audit file"), err.constData());
    QVERIFY(!QFileInfo::exists(folder));

    Archive archived(archive);
    QVERIFY2(archived.isOpen(), qPrintable(archived.errorString()));
    QVector<Archive::LockSummary> locks;
    QVERIFY(archived.locks(locks));
    QCOMPARE(locks.size(), 1);
    QCOMPARE(locks.first().events, events);
}

QTEST_MAIN(TestE2eFaultsDisk)
#include "tst_e2e_faults_disk.moc"
