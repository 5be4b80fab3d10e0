/*
 * Keeps the recent files as one string list under a single settings key. read cleans that list,
 * add and remove rewrite it through read, and the menu rebuilds its entries from the settings file
 * each time it is about to show. Choosing an entry emits fileChosen with the stored absolute path.
 */
#include "app/RecentFiles.h"

#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QToolButton>

namespace RecentFiles {

QStringList read(const QSettings& settings)
{
    // Empty entries and repeats are dropped (the first, newest occurrence stays), and the list is
    // cut to maxFiles.
    QStringList files = settings.value(Setting::recentFiles.key()).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, maxFiles);
}

void add(QSettings& settings, const QString& path)
{
    // Stored absolute, so one file reached through two relative paths gives one entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = read(settings);
    // Removing and then prepending moves an entry already in the list to the front instead of
    // repeating it.
    files.removeAll(absolute);
    files.prepend(absolute);
    settings.setValue(Setting::recentFiles.key(), QStringList(files.mid(0, maxFiles)));
}

void remove(QSettings& settings, const QString& path)
{
    QStringList files = read(settings);
    files.removeAll(QFileInfo(path).absoluteFilePath());
    settings.setValue(Setting::recentFiles.key(), files);
}

} // namespace RecentFiles

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("menuRecentFiles"));
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::rebuild);
}

void RecentFilesMenu::attachTo(QToolButton* button)
{
    button->setMenu(this);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    rebuild();
}

void RecentFilesMenu::rebuild()
{
    clear();
    setTitle(tr("Recent files"));
    addSection(tr("Recent files"));
    const QStringList files = RecentFiles::read(IniSettings(settingsFilePath()));
    for (const QString& path : files) {
        QAction* action = addAction(QFileInfo(path).fileName());
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        // Files that are gone stay listed but greyed out.
        action->setEnabled(QFileInfo(path).isFile());
        // path is captured by value because the loop variable does not outlive the loop.
        connect(action, &QAction::triggered, this, [this, path] { emit fileChosen(path); });
    }
    if (files.isEmpty())
        addAction(tr("No recent files"))->setEnabled(false);
}
