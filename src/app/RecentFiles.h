#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

class QSettings;
class QToolButton;

// The audit files opened or saved last, newest first, kept in the settings ("RecentFiles").
namespace RecentFiles {

constexpr int maxFiles = 8;

QStringList read(const QSettings& settings);
// Puts path first (once), keeping at most maxFiles.
void add(QSettings& settings, const QString& path);
void remove(QSettings& settings, const QString& path);

} // namespace RecentFiles

// The recent files as a menu, read afresh each time it opens; "Recent files" is its title.
class RecentFilesMenu : public QMenu
{
    Q_OBJECT

public:
    explicit RecentFilesMenu(QWidget* parent);
    // Hangs the menu on the button's arrow; a click on the button itself keeps its command.
    void attachTo(QToolButton* button);
    // Rebuilds the entries from the settings (done whenever the menu is about to show).
    void rebuild();

signals:
    void fileChosen(const QString& path);
};
