#include "archive/ArchiveTask.h"

#include <QThread>

ArchiveTask::ArchiveTask(const QString& location, Work work, QObject* parent)
    : QObject(parent), m_location(location), m_work(std::move(work)),
      m_stop(std::make_shared<std::atomic_bool>(false)), m_result(std::make_shared<Result>())
{
}

ArchiveTask::~ArchiveTask()
{
    if (m_thread) {
        m_stop->store(true);
        m_thread->wait();
    }
}

void ArchiveTask::start()
{
    if (m_thread)
        return;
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
    connect(m_thread.get(), &QThread::finished, this, [this] {
        m_running = false;
        emit finished();
    });
    m_running = true;
    m_thread->start();
}

void ArchiveTask::stop()
{
    m_stop->store(true);
}
