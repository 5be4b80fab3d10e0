#pragma once

// The one look-up of a repeat download: the lock's newest records as the archive holds them, in
// the shape the download worker takes (ArchivedNewest).
//
//   worker.setArchiveLookup([&](const QString& serial) {
//       return newestForRepeat(archive, serial, DownloadAuditWorker::eventLimitFor(count));
//   });

#include "audit/ArchivedNewest.h"

#include <QString>

class Archive;

// Up to count records of the lock's newest stretch. Nothing for an unknown lock, or when the
// archive cannot be read (error then says why): the lock gives everything instead.
ArchivedNewest newestForRepeat(Archive& archive, const QString& serial, int count,
                               QString* error = nullptr);
// The same through a connection of its own to the archive at location, for a worker thread.
ArchivedNewest newestForRepeat(const QString& location, const QString& serial, int count);
