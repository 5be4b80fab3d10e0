/*
 * Wraps the standard open and save dialogs with a queue of preset answers. Each call first takes
 * the oldest name queued by setNextFileName and shows no dialog; only when the queue is empty does
 * the real dialog open. Open and save share the one queue, and clearHooks empties it.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {
QStringList& nextNames()
{
    // A function-local static: made on first use and shared by every call.
    static QStringList names;
    return names;
}
} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    // Two names queued answer the next two calls in order, open or save alike.
    if (!nextNames().isEmpty())
        return nextNames().takeFirst();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    if (!nextNames().isEmpty())
        return nextNames().takeFirst();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void FileDialog::setNextFileName(const QString& fileName)
{
    nextNames().append(fileName);
}

void FileDialog::clearHooks()
{
    nextNames().clear();
}
