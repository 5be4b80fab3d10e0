#pragma once

#include <QByteArray>
#include <QSize>

// The main window's stored geometry, the bytes of QWidget::saveGeometry kept under
// "mainWindowGeometry". The setting is outside input: a crafted size would have the window
// allocate a backing store that large at every start.
class StoredGeometry
{
public:
    // stored with every rectangle no larger than available. The layout read is that of
    // saveGeometry versions 1 to 3; anything else (or an invalid available size) is passed on
    // unchanged for restoreGeometry to refuse.
    static QByteArray within(const QByteArray& stored, const QSize& available);
    // within() the primary screen's available area.
    static QByteArray onPrimaryScreen(const QByteArray& stored);
};
