#pragma once

#include <QSize>

// The main window's first size: its preferred size, but never larger than the screen it opens
// on, with room left for the title bar. A stored size (StoredGeometry) comes after this.
class WindowFit
{
public:
    static constexpr QSize preferred = QSize(1180, 760);
    // Left for the window manager's title bar and frame.
    static constexpr int frameAllowance = 40;

    // available: the screen's area without panels; an invalid size gives the preferred size.
    static QSize defaultSize(const QSize& available);
    // defaultSize() on the primary screen.
    static QSize onPrimaryScreen();
};
