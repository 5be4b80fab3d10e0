#include "DownloadAuditWorker.h"

#include "Frames.h"
#include "KeypadExchange.h"

#include <algorithm>

namespace {
constexpr const char* context = "DownloadAuditWorker";
constexpr int eventRecordSize = int(AuditStore::eventRecordSize);
constexpr int maxEvents = int(AuditStore::maxEventRecords);
constexpr int timeChangeRecordSize = int(AuditStore::timeChangeRecordSize);
constexpr int timeChangeRecords =
    int(AuditStore::timeChangeSize / AuditStore::timeChangeRecordSize);
// Lock firmware from which the lock keeps time-change records.
constexpr int firstVersionWithTimeChanges = 105;
// The lock information requests and the first event come before the events loop.
constexpr int extraSteps = 13;
} // namespace

DownloadAuditWorker::DownloadAuditWorker(int deviceIndex, KeypadInfoBlock* keypadInfoBlock,
                                         LockIdentityBlock* lockIdentityBlock,
                                         LockStatusBlock* lockStatusBlock,
                                         LockConfigBlock* lockConfigBlock,
                                         EventRecordBuffer* eventRecordBuffer,
                                         TimeChangeBlock* timeChangeBlock, int eventCount,
                                         bool* success)
    : m_deviceIndex(deviceIndex), m_keypadInfoBlock(keypadInfoBlock),
      m_lockIdentityBlock(lockIdentityBlock), m_lockStatusBlock(lockStatusBlock),
      m_lockConfigBlock(lockConfigBlock), m_eventRecordBuffer(eventRecordBuffer),
      m_timeChangeBlock(timeChangeBlock), m_eventLimit(eventLimitFor(eventCount)),
      m_success(success)
{
}

int DownloadAuditWorker::eventLimitFor(int eventCount)
{
    // The count is taken as unsigned: a negative value is a huge count, so everything.
    if (eventCount <= 0 || eventCount > maxEvents)
        return maxEvents;
    return eventCount;
}

int DownloadAuditWorker::firmwareVersion(const LockIdentityBlock& block)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(block.data()) + 3, 33);
    const int crlf = text.indexOf(QStringLiteral("\r\n"));
    QString version = text.mid(crlf + 10, 4);
    version.remove(QLatin1Char('.'));
    bool ok = false;
    const int value = version.toInt(&ok, 10);
    return ok ? value : 0;
}

void DownloadAuditWorker::stopWork()
{
    m_stop->store(true);
}

void DownloadAuditWorker::progress(int step)
{
    emit setProgress(true);
    emit updateProgress(step * 100 / (m_eventLimit + extraSteps));
    emit SetText(tr("Downloading audit..."), false);
}

void DownloadAuditWorker::doWork()
{
    if (m_success)
        *m_success = false;
    const bool done = run();
    if (done) {
        if (m_success)
            *m_success = true;
        emit ErrorInformation(tr("Done"));
    }
    emit finished();
}

// The whole download; true when it ended with "Done". Every way out has closed the link and
// emitted at most one message.
bool DownloadAuditWorker::run()
{
    KeypadExchange keypad;
    if (!keypad.openKeypadLink(m_deviceIndex)) {
        emit ErrorCritical(keypadMessageText(KeypadMessage::UnableToOpen, context));
        return false;
    }

    const auto fail = [&](const KeypadFailure& failure) {
        keypad.close();
        emit ErrorCritical(failure.text(context));
        return false;
    };
    const auto noAnswerFromLock = [&] {
        KeypadFailure failure;
        failure.message = KeypadMessage::NoAnswerFromLock;
        return fail(failure);
    };
    const auto stopCheck = [&] {
        if (!stopped())
            return false;
        keypad.close();
        return true;
    };

    emit setProgress(false);
    emit SetText(tr("Please connect the PC to the keypad"), false);
    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::WaitForKeypad, m_stop.get());
    if (contact.outcome == KeypadContact::Stopped)
        return false;
    if (contact.outcome == KeypadContact::Failed)
        return fail(contact.failure);
    copyAnswerBytes(m_keypadInfoBlock->data(), int(m_keypadInfoBlock->size()), keypad.answer(),
                    contact.length, 3);
    emit setProgress(true);
    if (!keypadDownloadModeOn(keypad.answer(), contact.length)) {
        KeypadFailure failure;
        failure.message = KeypadMessage::EnableDownloadMode;
        return fail(failure);
    }

    quint8 frame[Frame::answerCapacity];

    // Lock status, configuration and identity: the useful bytes of each answer.
    struct InfoRequest
    {
        int (*build)(quint8*, int);
        quint8* block;
        int size;
        int first;
    };
    const InfoRequest infoRequests[] = {
        {buildGetLockStatus, m_lockStatusBlock->data(), int(m_lockStatusBlock->size()), 3},
        {buildGetLockConfig, m_lockConfigBlock->data(), int(m_lockConfigBlock->size()), 3},
        {buildGetLockIdentity, m_lockIdentityBlock->data(), int(m_lockIdentityBlock->size()), 2},
    };
    int step = 1;
    for (const InfoRequest& request : infoRequests) {
        const int length = request.build(frame, int(sizeof frame));
        const qint64 got = keypad.lockRequest(frame, length);
        if (got < 1)
            return noAnswerFromLock();
        copyAnswerBytes(request.block, request.size, keypad.answer(), got, request.first);
        progress(step++);
        if (stopCheck())
            return false;
    }

    m_timeChangeBlock->fill(0);
    if (firmwareVersion(*m_lockIdentityBlock) >= firstVersionWithTimeChanges) {
        for (int i = 0; i < timeChangeRecords; ++i) {
            const int length =
                buildReadRecord(frame, int(sizeof frame), Frame::selectorTimeChange, quint8(i));
            const qint64 got = keypad.lockRequest(frame, length);
            if (got < 1)
                return noAnswerFromLock();
            // Short record answers are taken as they are: missing bytes read as 0.
            const RecordResult result = classifyRecordAnswer(keypad.answer(), got, 0);
            if (result.kind == RecordResult::Failure)
                return fail(result.failure);
            if (result.kind == RecordResult::Record) {
                copyAnswerBytes(m_timeChangeBlock->data() + i * timeChangeRecordSize,
                                timeChangeRecordSize, keypad.answer(), got, 2);
            }
        }
    }

    int stored = 0;
    const auto storeEvent = [&](qint64 got) {
        const std::size_t offset = std::size_t(stored) * std::size_t(eventRecordSize);
        if (offset + std::size_t(eventRecordSize) > m_eventRecordBuffer->size())
            return false;
        copyAnswerBytes(m_eventRecordBuffer->data() + offset, eventRecordSize, keypad.answer(), got,
                        0);
        ++stored;
        emit eventsReceived(stored);
        return true;
    };

    int length = buildReadRecord(frame, int(sizeof frame), Frame::selectorFirstEvent, 0);
    qint64 got = keypad.lockRequest(frame, length);
    if (got < 1)
        return noAnswerFromLock();
    RecordResult result = classifyRecordAnswer(keypad.answer(), got, 0);
    if (result.kind == RecordResult::Failure)
        return fail(result.failure);
    if (result.kind == RecordResult::NoMoreRecords) {
        keypad.close();
        return true;
    }
    storeEvent(got);
    if (stored >= m_eventLimit) {
        keypad.close();
        return true;
    }
    progress(4);
    if (stopCheck())
        return false;

    length = buildNextEvent(frame, int(sizeof frame));
    for (int counter = 5;; ++counter) {
        got = keypad.lockRequest(frame, length);
        if (got < 1)
            return noAnswerFromLock();
        result = classifyRecordAnswer(keypad.answer(), got, 0);
        if (result.kind == RecordResult::Failure)
            return fail(result.failure);
        if (result.kind == RecordResult::NoMoreRecords || !storeEvent(got) ||
            stored >= m_eventLimit) {
            keypad.close();
            return true;
        }
        progress(counter);
        if (stopCheck())
            return false;
    }
}
