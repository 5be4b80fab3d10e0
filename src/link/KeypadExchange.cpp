#include "KeypadExchange.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstring>
#include <thread>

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
        return result;
    }
}

bool KeypadExchange::pauseAndReopen(const std::atomic<bool>* stopFlag)
{
    constexpr int sliceMs = 20;
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < UsbLink::firstReadTimeoutMs) {
        if (stopFlag != nullptr && stopFlag->load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(sliceMs));
    }
    // Until the bridge is back the open fails, the handle stays 0 and the next pass fails at
    // once again.
    if (m_deviceIndex >= 0)
        m_link->openLink(m_deviceIndex, *m_handle, false, keypadBaud);
    return true;
}

LockAnswer KeypadExchange::lockRequest(const quint8* frame, int length,
                                       const AnswerComplete& complete)
{
    LockAnswer result;
    qint64 got = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        got = exchangeOnce(frame, length);
        if (got >= 1 && complete(m_answer, got)) {
            result.length = got;
            return result;
        }
    }
    // Nothing of a failed request may be read as an answer.
    std::memset(m_answer, 0, sizeof m_answer);
    close();
    result.failure =
        failure(got < 1 ? KeypadMessage::NoAnswerFromLock : KeypadMessage::CommunicationError);
    return result;
}

LockAnswer KeypadExchange::lockRequest(const quint8* frame, int length, int neededLength)
{
    return lockRequest(frame, length,
                       [neededLength](const quint8*, qint64 got) { return got >= neededLength; });
}

LockAnswer KeypadExchange::recordRequest(const quint8* frame, int length, int recordLength)
{
    return lockRequest(frame, length, [recordLength](const quint8* answer, qint64 got) {
        return classifyRecordAnswer(answer, got, recordLength).kind != RecordResult::CutShort;
    });
}
