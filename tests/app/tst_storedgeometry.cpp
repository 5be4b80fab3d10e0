#include "app/StoredGeometry.h"

#include <QDataStream>
#include <QRect>
#include <QtTest>

namespace {

constexpr quint32 geometryMagic = 0x1D9D0CB;

// The bytes QWidget::saveGeometry writes, in its versions 1 to 3.
QByteArray geometryBytes(quint16 major, const QRect& frame, const QRect& normal,
                         const QRect& geometry = QRect(), quint32 magic = geometryMagic)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << magic << major << quint16(0) << frame << normal << qint32(1) << quint8(1) << quint8(0);
    if (major > 1)
        out << qint32(1920);
    if (major > 2)
        out << geometry;
    return bytes;
}

const QRect huge(10, 20, 100000, 90000);
const QRect hugeWithin(10, 20, 1280, 1000);
const QRect fitting(10, 20, 1100, 700);
const QRect tall(30, 0, 900, 5000);
const QRect tallWithin(30, 0, 900, 1000);
const QSize screen(1280, 1000);

} // namespace

class TestStoredGeometry : public QObject
{
    Q_OBJECT

private slots:
    void within_data();
    void within();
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
    QTest::newRow("one rectangle too tall") << geometryBytes(3, fitting, fitting, tall) << screen
                                            << geometryBytes(3, fitting, fitting, tallWithin);
    QTest::newRow("oversize, version 2")
        << geometryBytes(2, huge, fitting) << screen << geometryBytes(2, hugeWithin, fitting);
    QTest::newRow("oversize, version 1")
        << geometryBytes(1, tall, huge) << screen << geometryBytes(1, tallWithin, hugeWithin);

    // Anything else is passed on for restoreGeometry to refuse.
    const QByteArray whole = geometryBytes(3, huge, huge, huge);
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
    QTest::newRow("no screen") << whole << QSize() << whole;
}

void TestStoredGeometry::within()
{
    QFETCH(QByteArray, stored);
    QFETCH(QSize, available);
    QFETCH(QByteArray, expected);
    QCOMPARE(StoredGeometry::within(stored, available), expected);
}

QTEST_GUILESS_MAIN(TestStoredGeometry)
#include "tst_storedgeometry.moc"
