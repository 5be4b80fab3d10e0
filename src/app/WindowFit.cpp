/*
 * Gives the first window size: the preferred size clamped to the screen's available area, less
 * frameAllowance in height.
 */
#include "app/WindowFit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

QSize WindowFit::defaultSize(const QSize& available)
{
    if (!available.isValid() || available.isEmpty())
        return preferred;
    // An available area of 1366x728 gives 1180x688, because 728 - 40 = 688 is below 760.
    return QSize(std::min(preferred.width(), available.width()),
                 std::min(preferred.height(), available.height() - frameAllowance));
}

QSize WindowFit::onPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return defaultSize(screen != nullptr ? screen->availableGeometry().size() : QSize());
}
