/*
 * Reads the header and rectangles written by QWidget::saveGeometry. When any rectangle is wider or
 * taller than the available size, it writes the same fields again with those rectangles' sizes
 * clamped and their positions kept. Anything it cannot read is returned unchanged.
 */
#include "app/StoredGeometry.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QRect>
#include <QScreen>

QByteArray StoredGeometry::within(const QByteArray& stored, const QSize& available)
{
    QDataStream in(stored);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    QRect geometry;
    qint32 screen = 0;
    qint32 screenWidth = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    in >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    // Which trailing fields are present depends on the format version: screenWidth from 2, the
    // geometry rectangle from 3.
    if (major > 1)
        in >> screenWidth;
    if (major > 2)
        in >> geometry;
    // A short stream, a wrong magic value or an unknown version is passed on untouched.
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3 ||
        !available.isValid())
        return stored;
    const auto fits = [&available](const QRect& r) {
        return r.width() <= available.width() && r.height() <= available.height();
    };
    // Absent from versions 1 and 2, geometry stays a null rectangle, which always fits.
    if (fits(frame) && fits(normal) && fits(geometry))
        return stored;
    const auto shrink = [&available](QRect r) {
        // A 4000x3000 rectangle on a 1920x1040 area becomes 1920x1040, with its top-left corner
        // unchanged.
        r.setSize(r.size().boundedTo(available));
        return r;
    };
    QByteArray fitted;
    QDataStream out(&fitted, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    // Written in the same order and stream version as it was read, so restoreGeometry reads it as
    // before.
    out << magic << major << minor << shrink(frame) << shrink(normal) << screen << maximized
        << fullScreen;
    if (major > 1)
        out << screenWidth;
    if (major > 2)
        out << shrink(geometry);
    return fitted;
}

QByteArray StoredGeometry::onPrimaryScreen(const QByteArray& stored)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return within(stored, screen != nullptr ? screen->availableGeometry().size() : QSize());
}
