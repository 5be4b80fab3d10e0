#include "link/KeypadExchange.h"

#include "link/LinkTrace.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {
// The workers that show these texts; listed so that both contexts get them in the catalogues.
const char* const messageSources[] = {
    "",
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "Unable to open USB interface"),
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "No answer from keypad"),
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "Communication error"),
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "Please enable download mode (function 7) on keypad"),
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "No answer from lock"),
    QT_TRANSLATE_NOOP("DownloadAuditWorker", "Lock error %1"),
    QT_TRANSLATE_NOOP("UsersLogWorker", "Lock's firmware not compatible with this function"),
};
[[maybe_unused]] const char* const usersLogSources[] = {
    QT_TRANSLATE_NOOP("UsersLogWorker", "Unable to open USB interface"),
    QT_TRANSLATE_NOOP("UsersLogWorker", "No answer from keypad"),
    QT_TRANSLATE_NOOP("UsersLogWorker", "Communication error"),
    QT_TRANSLATE_NOOP("UsersLogWorker", "Please enable download mode (function 7) on keypad"),
    QT_TRANSLATE_NOOP("UsersLogWorker", "No answer from lock"),
};

KeypadFailure failure(KeypadMessage message, int lockError = 0)
{
    KeypadFailure f;
    f.message = message;
    f.lockError = lockError;
    return f;
}
} // namespace

const char* keypadMessageSource(KeypadMessage message)
{
    const int i = int(message);
    if (i < 0 || i >= int(sizeof messageSources / sizeof messageSources[0]))
        return "";
    return messageSources[i];
}

QString keypadMessageText(KeypadMessage message, const char* context, int lockError)
{
    const QString text = QCoreApplication::translate(context, keypadMessageSource(message));
    return message == KeypadMessage::LockError ? text.arg(lockError) : text;
}

bool keypadDownloadModeOn(const quint8* answer, qint64 length)
{
    return (answerByte(answer, length, 4) & 0x80) != 0;
}

RecordResult classifyRecordAnswer(const quint8* answer, qint64 length, int recordLength)
{
    RecordResult r;
    if (answerByte(answer, length, 0) != Frame::recordMarker) {
        r.failure = failure(KeypadMessage::CommunicationError);
        return r;
    }
    if (length < 2 || (answer[1] == Frame::kindStatus && length < 3)) {
        r.kind = RecordResult::CutShort;
        r.failure = failure(KeypadMessage::CommunicationError);
        return r;
    }
    r.classification = classifyLockAnswer(answer, length);
    const int c = r.classification;
    if (c == 2) {
        r.kind = RecordResult::NoMoreRecords;
    } else if (c == 1 || c == 3) {
        r.failure = failure(KeypadMessage::CommunicationError);
    } else if (c > 128) {
        r.failure = failure(KeypadMessage::LockError, c);
    } else if (length < recordLength) {
        r.kind = RecordResult::CutShort;
        r.failure = failure(KeypadMessage::CommunicationError);
    } else {
        r.kind = RecordResult::Record;
    }
    return r;
}

KeypadExchange::KeypadExchange(UsbLink* link) : m_link(link != nullptr ? link : &m_ownLink)
{
    std::memset(m_answer, 0, sizeof m_answer);
}

KeypadExchange::KeypadExchange(UsbLink& link, LinkHandle& handle)
    : m_link(&link), m_handle(&handle), m_ownsHandle(false)
{
    std::memset(m_answer, 0, sizeof m_answer);
}

KeypadExchange::~KeypadExchange()
{
    if (m_ownsHandle)
        close();
}

bool KeypadExchange::openKeypadLink(int deviceIndex)
{
    m_deviceIndex = deviceIndex;
    return m_link->openLink(deviceIndex, *m_handle, false, keypadBaud);
}

void KeypadExchange::close()
{
    m_link->closeLink(*m_handle);
}

qint64 KeypadExchange::exchangeOnce(const quint8* frame, int length)
{
    // A short answer must never show bytes of the one before.
    std::memset(m_answer, 0, sizeof m_answer);
    const qint64 got = m_link->exchange(*m_handle, frame, length, m_answer, int(sizeof m_answer));
    if (got < 1)
        std::memset(m_answer, 0, sizeof m_answer);
    return got;
}

KeypadContact KeypadExchange::contactKeypad(ContactMode mode, const std::atomic<bool>* stopFlag)
{
    quint8 frame[8];
    const int length = buildGetKeypadStatus(frame, sizeof frame);
    KeypadContact result;
    for (;;) {
        if (stopFlag != nullptr && stopFlag->load()) {
            close();
            result.outcome = KeypadContact::Stopped;
            return result;
        }
        qint64 got = exchangeOnce(frame, length);
        if (got < 1)
            got = exchangeOnce(frame, length);
        if (got < 1) {
            if (mode == WaitForKeypad) {
                // A silent keypad costs its read windows; a bridge that is gone fails at once and
                // would spin the wait.
                if (got != UsbLink::NoAnswer && !pauseAndReopen(stopFlag)) {
                    close();
                    result.outcome = KeypadContact::Stopped;
                    return result;
                }
                continue;
            }
            close();
            result.failure = failure(KeypadMessage::NoAnswerFromKeypad);
            return result;
        }
        if (!answerCrcValid(m_answer, got)) {
            got = exchangeOnce(frame, length);
            if (got < 1 || !answerCrcValid(m_answer, got)) {
                close();
                result.failure = failure(got < 1 ? KeypadMessage::NoAnswerFromKeypad
                                                 : KeypadMessage::CommunicationError);
                return result;
            }
        }
        result.outcome = KeypadContact::Answered;
        result.length = got;
        m_lastAnswer = QByteArray(reinterpret_cast<const char*>(m_answer), int(got));
        m_lastMovesNothing = true;
        return result;
    }
}

bool KeypadExchange::pauseAndReopen(const std::atomic<bool>* stopFlag)
{
    // In slices, so that Cancel is seen within one; on the bridge's clock, so that a scripted
    // bridge passes it at once.
    constexpr int sliceMs = 20;
    for (int paused = 0; paused < UsbLink::firstReadTimeoutMs; paused += sliceMs) {
        if (stopFlag != nullptr && stopFlag->load())
            return false;
        m_link->sleep(sliceMs);
    }
    // Until the bridge is back the open fails, the handle stays 0 and the next pass fails at
    // once again.
    if (m_deviceIndex >= 0)
        m_link->openLink(m_deviceIndex, *m_handle, false, keypadBaud);
    return true;
}

namespace {
// True when bytes are one or more whole copies of an answer: a line that sends answers twice.
bool copiesOf(const QByteArray& bytes, const QByteArray& answer)
{
    if (answer.isEmpty() || bytes.isEmpty() || bytes.size() % answer.size() != 0)
        return false;
    for (int i = 0; i < bytes.size(); i += answer.size()) {
        if (std::memcmp(bytes.constData() + i, answer.constData(), std::size_t(answer.size())) != 0)
            return false;
    }
    return true;
}
} // namespace

bool KeypadExchange::harmlessCopies(const QByteArray& bytes) const
{
    return m_lastMovesNothing && copiesOf(bytes, m_lastAnswer);
}

LockExchange KeypadExchange::askLock(const quint8* frame, int length,
                                     const AnswerComplete& complete, int maxLength, Request request)
{
    LockExchange e;
    qint64 got = exchangeOnce(frame, length);
    // Stray bytes before this answer put the previous one in doubt, unless they only repeat an
    // answer that moved nothing in the lock.
    e.previousDoubtful = m_link->staleBytes() > 0 && !harmlessCopies(m_link->staleData());
    // An answer sent twice within its own window reads as two copies back to back: for a
    // request that moves nothing, one of them is the answer. Anything else too long is two
    // answers run together, or one whose effect on the lock's read pointer is not known.
    while (request == Request::MovesNothing && got > maxLength && got % 2 == 0 &&
           std::memcmp(m_answer, m_answer + got / 2, std::size_t(got / 2)) == 0) {
        LinkTrace::line("DOUBLED", "an answer came twice: taken once");
        std::memset(m_answer + got / 2, 0, std::size_t(got / 2));
        got /= 2;
    }
    m_lastAnswer =
        got > 0 ? QByteArray(reinterpret_cast<const char*>(m_answer), int(got)) : QByteArray();
    m_lastMovesNothing = request == Request::MovesNothing;
    e.length = qMax<qint64>(0, got);
    const auto judge = [&e](LockExchange::Verdict verdict, const char* why) {
        e.verdict = verdict;
        if (verdict != LockExchange::Clean)
            LinkTrace::line("DOUBT", why);
        return e;
    };
    if (got == UsbLink::NoAnswer)
        return judge(LockExchange::NoAnswer, "no answer");
    if (got == UsbLink::AnswerTooLong)
        return judge(LockExchange::Doubtful, "answer longer than the buffer");
    if (got < 1)
        return judge(LockExchange::LinkFailed, "the bridge failed");
    if (got > maxLength)
        return judge(LockExchange::Doubtful, "answer too long for one answer");
    if (!complete(m_answer, got))
        return judge(LockExchange::CutShort, "answer cut short");
    // An answer that begins long before the lock can have answered was on its way already: a
    // late or doubled answer to an earlier request, which also puts that request's answer in doubt.
    const double firstByte = m_link->firstByteMs();
    const double quickest = quickestFirstByteMs();
    if (firstByte >= 0 && quickest > 0 && firstByte < quickest / 2 &&
        firstByte < quickest - earlyMarginMs) {
        e.previousDoubtful = true;
        return judge(LockExchange::Doubtful, "answer came before the lock could answer");
    }
    const bool crcMatches = answerCrcValid(m_answer, got);
    if (m_lockCrc == LockCrc::Sent && !crcMatches)
        return judge(LockExchange::Doubtful, "CRC does not match");
    // Whether the lock sends a CRC is learnt from the answers to requests that may be asked
    // again: three whole answers with a matching CRC cannot be chance (1 in 16 million), and an
    // answer without one comes again the same when asked again, where a garbled one does not.
    if (m_lockCrc == LockCrc::Undecided && request == Request::MovesNothing) {
        if (crcMatches) {
            if (++m_crcSamples >= crcSampleAnswers) {
                m_lockCrc = LockCrc::Sent;
                LinkTrace::line("CRC", "the lock's answers carry a CRC: checked from now on");
            }
        } else if (m_unmatchedCrc.isEmpty() || m_unmatchedCrc != m_lastAnswer) {
            m_unmatchedCrc = m_lastAnswer;
            return judge(LockExchange::Doubtful, "CRC does not match (asked again to tell)");
        } else {
            m_lockCrc = LockCrc::NotSent;
            LinkTrace::line("CRC", "the lock's answers carry no CRC");
        }
    }
    if (firstByte >= 0) {
        m_firstByteMs.append(firstByte);
        if (m_firstByteMs.size() > 16)
            m_firstByteMs.removeFirst();
    }
    return judge(LockExchange::Clean, "");
}

double KeypadExchange::quickestFirstByteMs() const
{
    // The quickest, not the usual: a busy machine only ever makes answers seem slower.
    if (m_firstByteMs.size() < 3)
        return -1;
    return *std::min_element(m_firstByteMs.cbegin(), m_firstByteMs.cend());
}

double KeypadExchange::typicalFirstByteMs() const
{
    if (m_firstByteMs.size() < 3)
        return -1;
    QVector<double> sorted = m_firstByteMs;
    std::sort(sorted.begin(), sorted.end());
    return sorted.at(sorted.size() / 2);
}

qint64 KeypadExchange::settle()
{
    const double typical = typicalFirstByteMs();
    const int ms = typical > 0 ? qMin(UsbLink::firstReadTimeoutMs,
                                      int(2 * typical) + UsbLink::nextReadTimeoutMs)
                               : UsbLink::firstReadTimeoutMs;
    qint64 total = 0;
    // Until one whole wait passes without a byte; a line that never falls silent is given up on
    // after a few answers' worth.
    while (total < 4 * Frame::answerCapacity) {
        const qint64 got = m_link->waitQuiet(*m_handle, ms);
        if (got <= 0)
            return got < 0 ? got : total;
        total += got;
    }
    return UsbLink::ReadFailed;
}

LockAnswer KeypadExchange::lockRequest(const quint8* frame, int length,
                                       const AnswerComplete& complete, int maxLength)
{
    LockAnswer result;
    LockExchange e;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Whatever of the first attempt is still on its way must not be the repeat's answer.
        if (attempt == 1 && settle() < 0)
            break;
        e = askLock(frame, length, complete, maxLength, Request::MovesNothing);
        if (attempt == 0 && e.previousDoubtful) {
            // The caller asks the request before this one again first.
            std::memset(m_answer, 0, sizeof m_answer);
            result.previousDoubtful = true;
            return result;
        }
        if (e.clean()) {
            result.length = e.length;
            return result;
        }
    }
    // Nothing of a failed request may be read as an answer.
    std::memset(m_answer, 0, sizeof m_answer);
    close();
    const bool silent =
        e.verdict == LockExchange::NoAnswer || e.verdict == LockExchange::LinkFailed;
    result.failure =
        failure(silent ? KeypadMessage::NoAnswerFromLock : KeypadMessage::CommunicationError);
    return result;
}

LockAnswer KeypadExchange::lockRequest(const quint8* frame, int length, int neededLength,
                                       int maxLength)
{
    return lockRequest(
        frame, length, [neededLength](const quint8*, qint64 got) { return got >= neededLength; },
        maxLength);
}

LockAnswer KeypadExchange::recordRequest(const quint8* frame, int length, int recordLength)
{
    return lockRequest(
        frame, length,
        [recordLength](const quint8* answer, qint64 got) {
            return classifyRecordAnswer(answer, got, recordLength).kind != RecordResult::CutShort;
        },
        Frame::recordAnswerMax);
}

qint64 KeypadExchange::confirmQuiet(int ms)
{
    const qint64 late = m_link->waitQuiet(*m_handle, ms);
    if (late > 0 && harmlessCopies(m_link->staleData()))
        return 0;
    if (late != 0)
        LinkTrace::line("DOUBT", late > 0 ? "bytes after the last answer" : "the bridge failed");
    return late;
}
