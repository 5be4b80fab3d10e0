#pragma once

#include "archive/Archive.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// One archive connection kept for a window's reads: a thread of its own runs the work given to
// it one after the other on the same Archive, opened at the first work and opened again after a
// work that failed (its connection may be the reason). Saves a thread, a connection and the
// schema's check per read; on PostgreSQL that is a new session each time.
class ArchiveSession
{
public:
    // A connection unused for idleLimit is opened anew before the next work: a server, a pooler
    // or a firewall may have dropped it meanwhile.
    explicit ArchiveSession(const QString& location,
                            std::chrono::milliseconds idleLimit = std::chrono::seconds(60));
    // Lets the work already given end (each bounded by the archive's time-outs and its stop
    // flag), then closes the connection.
    ~ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    QString location() const { return m_location; }

    // Runs in the session's thread on its archive; returns false when the archive should be
    // opened anew for the next work.
    using Job = std::function<bool(Archive&)>;
    void post(Job job);

private:
    void serve();

    const QString m_location;
    const std::chrono::milliseconds m_idleLimit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    std::unique_ptr<QThread> m_thread;
};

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
    // The same on a session's connection, after the work given to it before.
    ArchiveTask(std::shared_ptr<ArchiveSession> session, Work work, QObject* parent = nullptr);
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
        // Set when the work has ended, in a session; the task's end waits for it.
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };

    void finish();

    QString m_location;
    Work m_work;
    std::shared_ptr<std::atomic_bool> m_stop;
    // Written by the thread, read here only after it has ended.
    std::shared_ptr<Result> m_result;
    std::shared_ptr<ArchiveSession> m_session;
    std::unique_ptr<QThread> m_thread;
    bool m_running = false;
    bool m_started = false;
};
