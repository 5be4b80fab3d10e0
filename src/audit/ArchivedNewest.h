#pragma once

// What a repeat download takes from the archive: a lock's newest raw 12-byte event records as
// the archive holds them, newest first, and whether they reach back to where the lock's log
// began (so that nothing older can be missing).

#include <QByteArray>
#include <QVector>

struct ArchivedNewest
{
    QVector<QByteArray> newestFirst;
    bool reachesLogStart = false;
};
