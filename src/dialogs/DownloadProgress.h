#pragma once

#include <QCoreApplication>
#include <QString>

// What the download dialog says while the events come in: how many, how fast and for how long,
// and, where the total is known (a number asked for, or the archive's count of the lock's
// log), how far and how long still. Without a total the bar counts against the most the
// download can read, and says so, rather than sitting at a percentage that means nothing.
class DownloadProgress
{
    Q_DECLARE_TR_FUNCTIONS(DownloadProgress)

public:
    // limit: the most events this download reads; asked: the user chose that number.
    DownloadProgress(int limit, bool asked);

    // The events the lock held at its last download that read its whole log, as the archive
    // knows them: the total to expect when no number was asked (0: unknown).
    void setExpected(int events);
    // elapsedMs: since the download began; readingMs: since the first event came (the rate).
    void update(int received, qint64 elapsedMs, qint64 readingMs);

    // The events to expect in all, 0 when unknown.
    int total() const;
    int barMaximum() const;
    int barValue() const;
    // QProgressBar's format: a percentage of the total, or "N of at most M".
    QString barFormat() const;
    // "12.5 events/s, 1:05 elapsed, about 2:10 left" (the rate once it means something).
    QString detailText() const;

    static QString duration(qint64 seconds);

private:
    int m_limit;
    bool m_asked;
    int m_expected = 0;
    int m_received = 0;
    qint64 m_elapsedMs = 0;
    qint64 m_readingMs = 0;
};
