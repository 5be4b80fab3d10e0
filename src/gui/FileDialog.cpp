/*
 * Wraps the toolkit's open and save dialogs so that both start in the last folder used and
 * remember the folder of each chosen file in the settings file. A static queue of names lets tests
 * answer dialogs without showing them. The start folder each call receives is recorded either way,
 * for lastOffered.
 */
#include "gui/FileDialog.h"

#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {
QStringList& nextNames()
{
    static QStringList names;
    return names;
}

QString& offered()
{
    static QString start;
    return start;
}
} // namespace

namespace {
// Read once, during static initialisation.
const QString lastFolderKey = Setting::lastFolder.key();

// Both dialogs start where the user last opened or saved a file.
QString remembered(const QString& name)
{
    // A cancelled dialog returns an empty name and leaves the stored folder as it was.
    if (!name.isEmpty()) {
        IniSettings settings(settingsFilePath());
        settings.setValue(lastFolderKey, QFileInfo(name).absolutePath());
    }
    return name;
}
} // namespace

QString FileDialog::lastFolder()
{
    return IniSettings(settingsFilePath()).value(lastFolderKey).toString();
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    // Recorded before the hook check, so tests can see where a hooked dialog would have started.
    offered() = dir.isEmpty() ? lastFolder() : dir;
    // A queued name answers the dialog and is stored like a real choice; an empty queued name acts
    // as a cancel.
    if (!nextNames().isEmpty())
        return remembered(nextNames().takeFirst());
    return remembered(
        QFileDialog::getOpenFileName(parent, caption, dir.isEmpty() ? lastFolder() : dir, filter));
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    offered() = dir.isEmpty() ? lastFolder() : dir;
    if (!nextNames().isEmpty())
        return remembered(nextNames().takeFirst());
    return remembered(
        QFileDialog::getSaveFileName(parent, caption, dir.isEmpty() ? lastFolder() : dir, filter));
}

QString FileDialog::lastOffered()
{
    return offered();
}

void FileDialog::setNextFileName(const QString& fileName)
{
    nextNames().append(fileName);
}

void FileDialog::clearHooks()
{
    // Only the queue is cleared; the last offered folder stays.
    nextNames().clear();
}
