/*
 * Asks the archive for a lock's newest stretch and copies its record bytes, newest first, into an
 * ArchivedNewest along with whether the stretch reaches the log start. When the stretch cannot be
 * read, the result is left empty and error gets the archive's error string if a pointer was
 * passed.
 */
#include "archive/RepeatLookup.h"

#include "archive/Archive.h"

ArchivedNewest newestForRepeat(Archive& archive, const QString& serial, int count, QString* error)
{
    ArchivedNewest newest;
    const Archive::NewestStretch stretch = archive.newestStretch(serial, count);
    if (!stretch.ok) {
        if (error != nullptr)
            *error = archive.errorString();
        return newest;
    }
    for (const ArchiveRecord& record : stretch.newestFirst)
        newest.newestFirst.append(record.bytes);
    newest.reachesLogStart = stretch.reachesLogStart;
    return newest;
}

ArchivedNewest newestForRepeat(const QString& location, const QString& serial, int count)
{
    Archive archive(location);
    // An archive that does not open gives an empty result and no error text.
    return archive.isOpen() ? newestForRepeat(archive, serial, count) : ArchivedNewest();
}
