/*
 * Filters drag-and-drop events on the target widget. auditFile accepts only a drag that carries
 * exactly one local file whose name ends in .caud, in any case, and the filter accepts or ignores
 * each drag by that answer. On a drop, it emits fileDropped from a zero-delay timer, once control
 * is back in the event loop.
 */
#include "app/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget* target) : QObject(target)
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QString FileDrop::auditFile(const QMimeData* data)
{
    // Two dragged files are refused even when both are .caud.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return QString();
    const QUrl url = data->urls().first();
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    return path.endsWith(QStringLiteral(".caud"), Qt::CaseInsensitive) ? path : QString();
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (auditFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // Returning true keeps every drag event from the target's own handlers, whether it was
        // accepted or not.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = auditFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The path is captured by value, and the timer is tied to this object, so the signal is
        // not sent if the FileDrop is destroyed first.
        QTimer::singleShot(0, this, [this, path] { emit fileDropped(path); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}
