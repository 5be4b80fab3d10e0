/*
 * Runs archive work off the calling thread in one of two ways. The work either gets a thread of
 * its own with a new Archive, or is queued on an ArchiveSession, whose single thread runs posted
 * jobs in order on one reused Archive. Task and work share only the stop flag and the Result,
 * through shared pointers. The session path also uses the task object to queue finish(), which
 * emits finished() in the task's thread. start() begins the work, stop() only raises the flag the
 * archive checks, and the destructor waits until the work has ended.
 */
#include "archive/ArchiveTask.h"

#include <QThread>

ArchiveTask::ArchiveTask(const QString& location, Work work, QObject* parent)
    : QObject(parent), m_location(location), m_work(std::move(work)),
      m_stop(std::make_shared<std::atomic_bool>(false)), m_result(std::make_shared<Result>())
{
}

ArchiveTask::ArchiveTask(std::shared_ptr<ArchiveSession> session, Work work, QObject* parent)
    : QObject(parent), m_location(session->location()), m_work(std::move(work)),
      m_stop(std::make_shared<std::atomic_bool>(false)), m_result(std::make_shared<Result>()),
      m_session(std::move(session))
{
}

ArchiveTask::~ArchiveTask()
{
    // Own thread: raise the flag and wait; the archive's checks of the flag and its time-outs
    // bound the wait.
    if (m_thread) {
        m_stop->store(true);
        m_thread->wait();
    } else if (m_session && m_started) {
        // The session's thread calls back into this object until its work has ended.
        m_stop->store(true);
        // Session: the posted job captures this to queue finish(), so the task must outlive it
        // until done is set. A job still waiting in the queue sees the flag and sets done without
        // running the work.
        std::unique_lock<std::mutex> lock(m_result->mutex);
        m_result->ended.wait(lock, [this] { return m_result->done; });
    }
}

void ArchiveTask::finish()
{
    m_running = false;
    emit finished();
}

void ArchiveTask::start()
{
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    if (m_session) {
        // keep tells the session whether to reuse its archive: after a failed work the next job
        // opens a new one.
        m_session->post([this, work = m_work, stop = m_stop, result = m_result](Archive& archive) {
            bool keep = true;
            // Work cancelled while it waited its turn is not begun.
            if (!stop->load()) {
                // Set for this work only and cleared after it, because the session's archive
                // outlives the work and each job brings its own flag.
                archive.setStopFlag(stop);
                result->opened = archive.isOpen();
                result->succeeded = result->opened && work(archive);
                archive.setStopFlag(nullptr);
                if (!result->succeeded) {
                    result->failure = archive.failure();
                    result->errorString = archive.errorString();
                    keep = false;
                }
            }
            // Posted before the task may go: its destructor waits for "done" below.
            QMetaObject::invokeMethod(this, &ArchiveTask::finish, Qt::QueuedConnection);
            {
                const std::lock_guard<std::mutex> lock(result->mutex);
                result->done = true;
            }
            result->ended.notify_all();
            return keep;
        });
        return;
    }
    // The thread's function holds its own references: nothing of this object is touched there.
    m_thread.reset(
        QThread::create([location = m_location, work = m_work, stop = m_stop, result = m_result] {
            Archive archive(location);
            archive.setStopFlag(stop);
            result->opened = archive.isOpen();
            result->succeeded = result->opened && work(archive);
            if (!result->succeeded) {
                result->failure = archive.failure();
                result->errorString = archive.errorString();
            }
        }));
    m_thread->setObjectName(QStringLiteral("archive"));
    // Queued: the thread emits finished() from itself; the news must reach this object's thread.
    connect(m_thread.get(), &QThread::finished, this, &ArchiveTask::finish);
    m_thread->start();
}

void ArchiveTask::stop()
{
    m_stop->store(true);
}

ArchiveSession::ArchiveSession(const QString& location, std::chrono::milliseconds idleLimit)
    : m_location(location), m_idleLimit(idleLimit)
{
    // The thread captures this; the destructor's wait keeps the session alive until serve() has
    // returned.
    m_thread.reset(QThread::create([this] { serve(); }));
    m_thread->setObjectName(QStringLiteral("archive session"));
    m_thread->start();
}

ArchiveSession::~ArchiveSession()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    m_thread->wait();
}

void ArchiveSession::post(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void ArchiveSession::serve()
{
    // Qt's SQL connections belong to the thread that opened them: the archive lives and goes here.
    std::unique_ptr<Archive> archive;
    auto lastUsed = std::chrono::steady_clock::now();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Closing alone does not end the loop while jobs remain, so every job posted before
            // the destructor still runs.
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The idle check comes before the job. Example: with the 60 s default, a job 90 s after
        // the last one gets a new Archive.
        if (archive && std::chrono::steady_clock::now() - lastUsed > m_idleLimit)
            archive.reset();
        if (!archive)
            archive = std::make_unique<Archive>(m_location);
        // A job that returns false, or an archive no longer open, makes the next job open a new
        // connection.
        if (!job(*archive) || !archive->isOpen())
            archive.reset();
        lastUsed = std::chrono::steady_clock::now();
    }
}
