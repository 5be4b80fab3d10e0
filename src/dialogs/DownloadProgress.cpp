/*
 * Turns the download's received count and times into the progress bar's range, value and format
 * and into the detail line. update clamps its inputs, total chooses between the asked limit, the
 * expected count and unknown, and the bar and text methods all derive from total.
 */
#include "dialogs/DownloadProgress.h"

#include <QLocale>
#include <QtGlobal>

namespace {
// Below these the rate is noise: the first events come after the lock information.
constexpr qint64 minRateMs = 2000;
constexpr int minRateEvents = 5;
} // namespace

// A limit below 1 becomes 1, so the bar maximum is never zero.
DownloadProgress::DownloadProgress(int limit, bool asked) : m_limit(qMax(1, limit)), m_asked(asked)
{
}

void DownloadProgress::setExpected(int events)
{
    m_expected = qBound(0, events, m_limit);
}

void DownloadProgress::update(int received, qint64 elapsedMs, qint64 readingMs)
{
    m_received = qMax(0, received);
    m_elapsedMs = qMax<qint64>(0, elapsedMs);
    // The reading time can never exceed the elapsed time.
    m_readingMs = qBound<qint64>(0, readingMs, m_elapsedMs);
}

int DownloadProgress::total() const
{
    if (m_asked)
        return m_limit;
    // The lock may have logged more since: the bar stays short of full until the end.
    return m_expected > 0 ? qMax(m_expected, m_received + 1) : 0;
}

int DownloadProgress::barMaximum() const
{
    const int t = total();
    return t > 0 ? t : m_limit;
}

int DownloadProgress::barValue() const
{
    return qMin(m_received, barMaximum());
}

QString DownloadProgress::barFormat() const
{
    if (total() > 0)
        return QStringLiteral("%p%");
    return tr("%1 of at most %2").arg(QStringLiteral("%v"), QStringLiteral("%m"));
}

QString DownloadProgress::duration(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    // Example: 75 seconds gives 1:15, and 3725 gives 1:02:05.
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString DownloadProgress::detailText() const
{
    const QString elapsed = duration(m_elapsedMs / 1000);
    if (m_readingMs < minRateMs || m_received < minRateEvents)
        return tr("%1 elapsed").arg(elapsed);
    const double rate = m_received * 1000.0 / double(m_readingMs);
    const QString rateText = tr("%1 events/s").arg(QLocale().toString(rate, 'f', 1));
    const int t = total();
    if (t <= 0)
        return tr("%1, %2 elapsed").arg(rateText, elapsed);
    // Example: 50 received in 4000 ms is 12.5 events/s; with a total of 100, the 50 left take 4 s.
    const qint64 left = qint64((t - qMin(m_received, t)) / rate + 0.5);
    return tr("%1, %2 elapsed, about %3 left").arg(rateText, elapsed, duration(left));
}
