#include "history/ArchiveWait.h"

#include "gui/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

ArchiveOutcome ArchiveWait::run(QWidget* parent, const QString& location, const QString& text,
                                ArchiveTask::Work work)
{
    return wait(parent, new ArchiveTask(location, std::move(work)), text);
}

ArchiveOutcome ArchiveWait::run(QWidget* parent, const std::shared_ptr<ArchiveSession>& session,
                                const QString& text, ArchiveTask::Work work)
{
    return wait(parent, new ArchiveTask(session, std::move(work)), text);
}

ArchiveOutcome ArchiveWait::wait(QWidget* parent, ArchiveTask* task, const QString& text)
{
    QEventLoop loop;
    QObject::connect(task, &ArchiveTask::finished, &loop, &QEventLoop::quit);
    task->start();
    // A moment without the dialog: most work ends within it, and a dialog that flashes up and
    // goes is worse than none. Input waits meanwhile, as it would for any short step.
    QTimer::singleShot(momentMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool cancelled = false;
    if (task->isRunning()) {
        // The toolkit's own Cancel button, in the toolkit's translation.
        QProgressDialog progress(parent);
        progress.setLabelText(text);
        progress.setRange(0, 0);
        progress.setObjectName(QStringLiteral("archiveProgress"));
        progress.setWindowTitle(MessageBox::programTitle());
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setMinimumDuration(0);
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        progress.show();
        loop.exec();
        cancelled = task->isRunning();
    }

    ArchiveOutcome outcome;
    if (cancelled) {
        outcome.cancelled = true;
        task->stop();
        // It ends on its own within the archive's time-outs. The outermost window keeps it and
        // waits for it at the latest when it goes: a dialog closed meanwhile must not.
        QObject* keeper = QCoreApplication::instance();
        for (QWidget* widget = parent; widget; widget = widget->parentWidget())
            keeper = widget;
        task->setParent(keeper);
        QObject::connect(task, &ArchiveTask::finished, task, &QObject::deleteLater);
        return outcome;
    }
    outcome.opened = task->opened();
    outcome.succeeded = task->succeeded();
    outcome.failure = task->failure();
    outcome.errorString = task->errorString();
    delete task;
    return outcome;
}
