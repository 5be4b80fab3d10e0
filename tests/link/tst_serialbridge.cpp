/*
 * Checks SerialBridgeBackend on Linux without real hardware: ports come from the CORVATEX_PORTS
 * variable or from addPortPath, and opening a missing path, a file with no permissions, a
 * read-only sysfs attribute, a plain file and a pseudo-terminal must each give the matching
 * OpenFailure. Paths are made inside one temporary folder owned by the test object, and init
 * clears the variable before every test so each sees only the list it sets.
 */
#include "link/SerialBridgeBackend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// The Linux backend: ports named by path, and why a port will not open, from the system's errno.
class TestSerialBridge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void portsNamedInEnvironment();
    void pathOnTheCommandLine();
    void openFailure_data();
    void openFailure();

private:
    // Created once for the test object and shared by every test; the backend is given paths into
    // it.
    QTemporaryDir m_dir;
};

// Lets OpenFailure values be stored in data columns and compared by QCOMPARE.
Q_DECLARE_METATYPE(BridgeBackend::OpenFailure)

void TestSerialBridge::init()
{
    // init runs before every test, so a list set by one test never leaks into the next.
    qunsetenv("CORVATEX_PORTS");
}

void TestSerialBridge::portsNamedInEnvironment()
{
    const QString a = m_dir.filePath(QStringLiteral("keypad"));
    const QString b = m_dir.filePath(QStringLiteral("programmer"));
    // The platform's list separator (':' here) and no other.
    qputenv("CORVATEX_PORTS", (a + QDir::listSeparator() + b).toLocal8Bit());
    SerialBridgeBackend serial;
    const int count = serial.deviceCount();
    // Ports from the variable come last, after any others the backend finds, and keep their order;
    // their files need not exist to be listed.
    QVERIFY(count >= 2);
    QCOMPARE(serial.portPath(count - 2), a);
    QCOMPARE(serial.portPath(count - 1), b);
    // A listed port's description is its file name.
    QCOMPARE(serial.productDescription(count - 1), QStringLiteral("programmer"));
    // An index past the end gives an empty path.
    QCOMPARE(serial.portPath(count), QString());
}

void TestSerialBridge::pathOnTheCommandLine()
{
    const QString listed = m_dir.filePath(QStringLiteral("keypad"));
    qputenv("CORVATEX_PORTS", listed.toLocal8Bit());
    // The listed file and a symlink to it are made real, so both names lead to the same file.
    QVERIFY(QFile(listed).open(QIODevice::WriteOnly));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(listed, link));
    SerialBridgeBackend serial;
    const int count = serial.deviceCount();
    // A port already listed keeps its place, under whichever name it is given.
    QCOMPARE(serial.addPortPath(listed), count - 1);
    QCOMPARE(serial.addPortPath(link), count - 1);
    // Another one goes after the others, once.
    const QString other = m_dir.filePath(QStringLiteral("other"));
    // A path not yet listed, even one with no file behind it, is appended at index count, and
    // adding it again returns that same index.
    QCOMPARE(serial.addPortPath(other), count);
    QCOMPARE(serial.addPortPath(other), count);
    QCOMPARE(serial.deviceCount(), count + 1);
    QCOMPARE(serial.portPath(count), other);
}

void TestSerialBridge::openFailure_data()
{
    using Why = BridgeBackend::OpenFailure;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Why>("why");
    QTest::newRow("missing") << "missing" << Why::NotFound;
    QTest::newRow("no permission") << "mode 000" << Why::AccessDenied;
    // sysfs refuses writing a read-only attribute even to root.
    QTest::newRow("refused to everyone") << "kernel attribute" << Why::AccessDenied;
    QTest::newRow("not a terminal") << "file" << Why::NotSerialPort;
    QTest::newRow("pseudo-terminal") << "pty" << Why::NoFailure;
}

void TestSerialBridge::openFailure()
{
    QFETCH(QString, kind);
    QFETCH(BridgeBackend::OpenFailure, why);
    QString path = m_dir.filePath(kind);
    int master = -1;
    // Only the mode 000 and file kinds need a real file; the missing kind uses a path never
    // created.
    if (kind == QLatin1String("mode 000") || kind == QLatin1String("file")) {
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        if (kind == QLatin1String("mode 000")) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            // If the file still opens for writing, permissions do not bind this process, so the
            // row cannot show AccessDenied.
            if (QFile(path).open(QIODevice::ReadWrite))
                QSKIP("running as root: file permissions do not stop this process");
        }
    } else if (kind == QLatin1String("kernel attribute")) {
        path = QStringLiteral("/sys/kernel/uevent_seqnum");
        if (!QFile::exists(path) || QFile(path).open(QIODevice::ReadWrite))
            QSKIP("no read-only sysfs attribute here");
    } else if (kind == QLatin1String("pty")) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // The slave side of a pty opens only after grantpt and unlockpt; ptsname gives its path.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        path = QString::fromLocal8Bit(ptsname(master));
    }

    SerialBridgeBackend serial;
    const int index = serial.addPortPath(path);
    QVERIFY(index >= 0);
    QCOMPARE(serial.portPath(index), path);
    // Before any open attempt no failure is recorded.
    QCOMPARE(serial.openFailure(index), BridgeBackend::OpenFailure::NoFailure);
    quint32 handle = 0;
    const int status = serial.open(index, handle);
    // Success and a nonzero handle go together, and afterwards the recorded failure is exactly the
    // row's, NoFailure included.
    QCOMPARE(status == BridgeBackend::Success, why == BridgeBackend::OpenFailure::NoFailure);
    QCOMPARE(handle != 0, status == BridgeBackend::Success);
    QCOMPARE(serial.openFailure(index), why);
    if (handle != 0)
        QCOMPARE(serial.close(handle), int(BridgeBackend::Success));
    if (master >= 0)
        ::close(master);
}

QTEST_GUILESS_MAIN(TestSerialBridge)
#include "tst_serialbridge.moc"
