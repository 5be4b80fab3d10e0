#pragma once

#include <QString>

class QWidget;

// The open and save dialogs of the program, with a hook so that tests can give the answer.
class FileDialog
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);

    // The folder of the last file chosen in either dialog (stored as "LastFolder"); an empty
    // start folder means this one.
    static QString lastFolder();

    // Test hook: the next dialog is not shown and returns this name (empty = cancelled).
    static void setNextFileName(const QString& fileName);
    // The start folder or name the last dialog was given (answered by the hook or not).
    static QString lastOffered();
    static void clearHooks();
};
