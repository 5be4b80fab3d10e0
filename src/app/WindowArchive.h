#pragma once

#include "archive/Archive.h"

#include <QString>

struct AuditStore;
class QWidget;

// The window's side of the archive: where it is (the settings' choice, read on first use), the
// imports of the audits the window shows and the archive window. An archive that cannot be
// opened is said once; the window then works on without it until Archive tries it again.
class WindowArchive
{
public:
    // What the archive knows of the lock on show: its user names and own business hours.
    struct LockDetails
    {
        bool known = false; // the archive holds the lock
        UserNames names;
        Archive::LockHours hours;
    };

    // Where the repeat download looks the lock up: "" when it is not to (onlyNew false, or an
    // archive that could not be opened).
    QString lookupLocation(bool onlyNew);
    // Puts a copy of shown into the archive, off the GUI thread (the window waits, responsive,
    // with Cancel after a moment); it never changes what is shown. source: Archive::SourceKind.
    // wholeLog: a download that read the lock's log to its end. details, when given, gets the
    // lock's names and hours read in the same trip (left empty when that failed).
    void add(QWidget* window, const AuditStore& shown, int source, const QString& label,
             bool wholeLog = false, LockDetails* details = nullptr);
    // The names editor for serial; details gets what was saved. False when nothing was saved.
    bool editNames(QWidget* window, const QString& serial, LockDetails& details);
    bool isUsable() const { return !m_unusable; }
    // The archive window, on the lock of serial when the archive knows it.
    void browse(QWidget* window, const QString& serial);

private:
    QString location();

    QString m_location;
    bool m_unusable = false;
};
