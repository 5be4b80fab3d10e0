/*
 * Tests StoredGeometry::within, which takes geometry bytes in QWidget::saveGeometry's layout plus
 * an available screen size. For the layouts it knows, it cuts any rectangle larger than the screen
 * down to it; bytes it does not recognise come back untouched. The second test writes settings
 * files by hand and reads the folder and geometry back through IniSettings. It restores a window
 * from them, writes both values again and checks the raw file.
 */
#include "app/StoredGeometry.h"
#include "audit/IniSettings.h"

#include <QDataStream>
#include <QFile>
#include <QMainWindow>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The magic that the helper writes unless a caller gives another.
constexpr quint32 geometryMagic = 0x1D9D0CB;

// The bytes QWidget::saveGeometry writes, in its versions 1 to 3.
QByteArray geometryBytes(quint16 major, const QRect& frame, const QRect& normal,
                         const QRect& geometry = QRect(), quint32 magic = geometryMagic)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout the same on whichever Qt version this test
    // runs.
    out.setVersion(QDataStream::Qt_4_0);
    // Fixed header fields come first, then the frame and normal rectangles; versions 2 and 3 each
    // append one more field.
    out << magic << major << quint16(0) << frame << normal << qint32(1) << quint8(1) << quint8(0);
    if (major > 1)
        out << qint32(1920);
    if (major > 2)
        out << geometry;
    return bytes;
}

const QRect huge(10, 20, 100000, 90000);
// The size is capped at the screen's 1280 x 1000 and the position is kept: 100000 x 90000 at (10,
// 20) becomes 1280 x 1000 at (10, 20).
const QRect hugeWithin(10, 20, 1280, 1000);
const QRect fitting(10, 20, 1100, 700);
const QRect tall(30, 0, 900, 5000);
// Only the side that is too large is cut: 900 x 5000 becomes 900 x 1000.
const QRect tallWithin(30, 0, 900, 1000);
const QSize screen(1280, 1000);

// A settings file as Qt 5.15 and Qt 6.4 leave it when the window closed at 640 x 480 points at
// (100, 50) on the offscreen screen: the same geometry bytes, and the last folder either escaped
// (Qt 5 without a codec) or as raw UTF-8 (Qt 6, and Qt 5 with one).
const char* const geometryLine =
    "mainWindowGeometry=@ByteArray("
    "\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0\\0\\0\\0\\x62\\0\\0\\0\\x30\\0\\0\\x2"
    "\\xe5\\0\\0\\x2\\x13\\0\\0\\0\\x64\\0\\0\\0\\x32\\0\\0\\x2\\xe3\\0\\0\\x2\\x11\\0\\0\\0\\0\\0"
    "\\0\\0\\0\\x3 "
    "\\0\\0\\0\\x64\\0\\0\\0\\x32\\0\\0\\x2\\xe3\\0\\0\\x2\\x11)\n";
const QByteArray folderEscaped("LastFolder=/home/t\\xe9\\x63nico/Auditor\\xed\\x61\n");
const QByteArray folderUtf8("LastFolder=/home/t\xc3\xa9"
                            "cnico/Auditor\xc3\xad"
                            "a\n");
const QString folder = QString::fromUtf8("/home/t\xc3\xa9"
                                         "cnico/Auditor\xc3\xad"
                                         "a");

} // namespace

class TestStoredGeometry : public QObject
{
    Q_OBJECT

private slots:
    void within_data();
    void within();
    void acrossQtVersions_data();
    void acrossQtVersions();
};

void TestStoredGeometry::within_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray fits = geometryBytes(3, fitting, fitting, fitting);
    QTest::newRow("fitting") << fits << screen << fits;
    QTest::newRow("oversize, version 3") << geometryBytes(3, huge, huge, huge) << screen
                                         << geometryBytes(3, hugeWithin, hugeWithin, hugeWithin);
    // Only the third rectangle is larger than the screen, so only that rectangle changes.
    QTest::newRow("one rectangle too tall") << geometryBytes(3, fitting, fitting, tall) << screen
                                            << geometryBytes(3, fitting, fitting, tallWithin);
    // Version 2 has no third rectangle, and its normal rectangle fits, so that one stays as it is.
    QTest::newRow("oversize, version 2")
        << geometryBytes(2, huge, fitting) << screen << geometryBytes(2, hugeWithin, fitting);
    QTest::newRow("oversize, version 1")
        << geometryBytes(1, tall, huge) << screen << geometryBytes(1, tallWithin, hugeWithin);

    // Anything else is passed on for restoreGeometry to refuse.
    const QByteArray whole = geometryBytes(3, huge, huge, huge);
    // Dropping the last 3 bytes breaks the layout, so the bytes are returned as they came.
    QTest::newRow("cut short") << whole.left(whole.size() - 3) << screen
                               << whole.left(whole.size() - 3);
    QTest::newRow("another magic") << geometryBytes(3, huge, huge, huge, 0x1D9D0CC) << screen
                                   << geometryBytes(3, huge, huge, huge, 0x1D9D0CC);
    QTest::newRow("version 4") << geometryBytes(4, huge, huge, huge) << screen
                               << geometryBytes(4, huge, huge, huge);
    QTest::newRow("version 0") << geometryBytes(0, huge, huge) << screen
                               << geometryBytes(0, huge, huge);
    QTest::newRow("empty") << QByteArray() << screen << QByteArray();
    QTest::newRow("text") << QByteArray("1100x700") << screen << QByteArray("1100x700");
    // An invalid size gives no screen to fit to, so nothing is cut.
    QTest::newRow("no screen") << whole << QSize() << whole;
}

void TestStoredGeometry::within()
{
    QFETCH(QByteArray, stored);
    QFETCH(QSize, available);
    QFETCH(QByteArray, expected);
    QCOMPARE(StoredGeometry::within(stored, available), expected);
}

void TestStoredGeometry::acrossQtVersions_data()
{
    QTest::addColumn<QByteArray>("ini");
    // Both files hold the same geometry line and differ only in how the folder is written.
    QTest::newRow("written by Qt 5") << QByteArray("[General]\n") + folderEscaped + geometryLine;
    QTest::newRow("written by Qt 6") << QByteArray("[General]\n") + folderUtf8 + geometryLine;
}

// The window and the folder come back whichever Qt version wrote the file, and this build
// writes the file as Qt 6 does, so a switch either way keeps them.
void TestStoredGeometry::acrossQtVersions()
{
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The scope closes the file before IniSettings opens it.
        QCOMPARE(file.write(ini), qint64(ini.size()));
    }
    QByteArray geometry;
    {
        IniSettings settings(path);
        // Either spelling of the folder must read back as the same string.
        QCOMPARE(settings.value(QStringLiteral("LastFolder")).toString(), folder);
        geometry = settings.value(QStringLiteral("mainWindowGeometry")).toByteArray();
    }
    QMainWindow window;
    QVERIFY(window.restoreGeometry(StoredGeometry::within(geometry, screen)));
    // 640 x 480 fits inside the 1280 x 1000 screen, so restoring gives back the stored size at
    // (100, 50).
    QCOMPARE(window.geometry(), QRect(100, 50, 640, 480));

    {
        IniSettings settings(path);
        settings.setValue(QStringLiteral("LastFolder"), folder);
        settings.setValue(QStringLiteral("mainWindowGeometry"), geometry);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // On failure the message prints the whole file; the folder must appear as raw UTF-8, the way
    // Qt 6 writes it.
    QVERIFY2(written.contains(folderUtf8), written.constData());
    QVERIFY2(written.contains(geometryLine), written.constData());
}

QTEST_MAIN(TestStoredGeometry)
#include "tst_storedgeometry.moc"
