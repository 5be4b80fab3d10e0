#pragma once

#include "archive/Archive.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// Archive work on a thread of its own, so that a busy or distant database never holds up the
// window. Qt's SQL connections belong to the thread that opened them: the work gets an Archive
// of its own, opened in that thread. finished() arrives in the thread that made the task.
//
//     auto shown = std::make_shared<AuditStore>(*audit);   // the work's own copy
//     auto* task = new ArchiveTask(location, [shown](Archive& archive) {
//         return archive.importAudit(*shown, label, Archive::Download).ok;
//     }, this);
//     connect(task, &ArchiveTask::finished, this, ...);
//     task->start();
//
// The work must own what it touches: after stop() its caller may be gone before it ends.
class ArchiveTask : public QObject
{
    Q_OBJECT

public:
    // Runs in the task's thread on the open archive; false when it failed (the archive's
    // errorString() and failure() then say why).
    using Work = std::function<bool(Archive&)>;

    ArchiveTask(const QString& location, Work work, QObject* parent = nullptr);
    // Waits for the work to end; the archive's time-outs bound that wait.
    ~ArchiveTask() override;
    ArchiveTask(const ArchiveTask&) = delete;
    ArchiveTask& operator=(const ArchiveTask&) = delete;

    void start();
    // The work ends at its next step; nothing it has not committed is kept.
    void stop();
    // From start() until finished() has been emitted.
    bool isRunning() const { return m_running; }

    // Once finished: whether the archive could be opened and the work succeeded, and if not, why.
    bool opened() const { return m_result->opened; }
    bool succeeded() const { return m_result->succeeded; }
    bool stopped() const { return m_stop->load(); }
    Archive::Failure failure() const { return m_result->failure; }
    QString errorString() const { return m_result->errorString; }

signals:
    void finished();

private:
    struct Result
    {
        bool opened = false;
        bool succeeded = false;
        Archive::Failure failure = Archive::Failure::None;
        QString errorString;
    };

    QString m_location;
    Work m_work;
    std::shared_ptr<std::atomic_bool> m_stop;
    // Written by the thread, read here only after it has ended.
    std::shared_ptr<Result> m_result;
    std::unique_ptr<QThread> m_thread;
    bool m_running = false;
};
