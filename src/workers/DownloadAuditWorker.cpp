#include "DownloadAuditWorker.h"

#include "Frames.h"
#include "KeypadExchange.h"
#include "LockInfoDecoding.h"

#include <algorithm>
#include <cstring>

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

DownloadAuditWorker::DownloadAuditWorker(
    BridgeBackend& bridge, int deviceIndex, KeypadInfoBlock* keypadInfoBlock,
    LockIdentityBlock* lockIdentityBlock, LockStatusBlock* lockStatusBlock,
    LockConfigBlock* lockConfigBlock, EventRecordBuffer* eventRecordBuffer,
    TimeChangeBlock* timeChangeBlock, int eventCount, bool* success, UsbLink::ReadMode readMode)
    : LinkWorker(bridge, readMode, success), m_deviceIndex(deviceIndex),
      m_keypadInfoBlock(keypadInfoBlock), m_lockIdentityBlock(lockIdentityBlock),
      m_lockStatusBlock(lockStatusBlock), m_lockConfigBlock(lockConfigBlock),
      m_eventRecordBuffer(eventRecordBuffer), m_timeChangeBlock(timeChangeBlock),
      m_eventLimit(eventLimitFor(eventCount))
{
}

int DownloadAuditWorker::eventLimitFor(int eventCount)
{
    // The count is taken as unsigned: a negative value is a huge count, so everything.
    if (eventCount <= 0 || eventCount > maxEvents)
        return maxEvents;
    return eventCount;
}

QString DownloadAuditWorker::archiveSerialNumber(const LockIdentityBlock& block)
{
    QString serial = lockSerialNumber(block.data());
    serial.remove(QChar(0));
    return serial.trimmed();
}

int DownloadAuditWorker::completeFromArchive(EventRecordBuffer& buffer, int eventsFromLock,
                                             const QVector<QByteArray>& archiveNewestFirst,
                                             int eventCount)
{
    const int limit = eventLimitFor(eventCount);
    if (eventsFromLock < overlapRecords || eventsFromLock > limit ||
        archiveNewestFirst.size() < overlapRecords)
        return -1;
    const auto at = [&](int event) { return buffer.data() + event * eventRecordSize; };
    for (int i = 0; i < overlapRecords; ++i) {
        const QByteArray& record = archiveNewestFirst.at(i);
        const int event = eventsFromLock - overlapRecords + i;
        if (record.size() != eventRecordSize ||
            std::memcmp(record.constData(), at(event), std::size_t(eventRecordSize)) != 0)
            return -1;
    }
    int total = eventsFromLock;
    for (int i = overlapRecords; i < archiveNewestFirst.size() && total < limit; ++i) {
        const QByteArray& record = archiveNewestFirst.at(i);
        if (record.size() != eventRecordSize)
            break;
        std::memcpy(at(total), record.constData(), std::size_t(eventRecordSize));
        ++total;
    }
    return total;
}

bool DownloadAuditWorker::reachedArchive(int stored) const
{
    const QVector<QByteArray>& newest = m_archived.newestFirst;
    if (newest.size() < overlapRecords || stored < overlapRecords)
        return false;
    // The archive must hold the rest of what a full download reads: up to the limit, or back to
    // where the lock's log begins. One filled by shorter downloads alone would give fewer events
    // than the lock has.
    if (!m_archived.reachesLogStart && stored - overlapRecords + newest.size() < m_eventLimit)
        return false;
    for (int i = 0; i < overlapRecords; ++i) {
        const quint8* record =
            m_eventRecordBuffer->data() + (stored - overlapRecords + i) * eventRecordSize;
        if (std::memcmp(record, newest.at(i).constData(), std::size_t(eventRecordSize)) != 0)
            return false;
    }
    return true;
}

int DownloadAuditWorker::firmwareVersion(const LockIdentityBlock& block)
{
    return lockFirmwareNumber(block.data());
}

void DownloadAuditWorker::progress(int step)
{
    emit setProgress(true);
    emit updateProgress(step * 100 / (m_eventLimit + extraSteps));
    emit SetText(tr("Downloading audit..."), false);
}

QString DownloadAuditWorker::doneText() const
{
    return tr("Done");
}

// The whole download, up to "Done" or the one message.
LinkWorker::Outcome DownloadAuditWorker::run(UsbLink& link, LinkHandle& handle)
{
    m_eventsFromLock = 0;
    m_stoppedAtArchive = false;
    m_readWholeLog = false;
    KeypadExchange keypad(link, handle);
    if (!keypad.openKeypadLink(m_deviceIndex))
        return Outcome::failure(keypadMessageText(KeypadMessage::UnableToOpen, context));
    const auto fail = [](const KeypadFailure& failure) {
        return Outcome::failure(failure.text(context));
    };

    emit setProgress(false);
    emit SetText(tr("Please connect the PC to the keypad"), false);
    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::WaitForKeypad, m_stop.get());
    if (contact.outcome == KeypadContact::Stopped)
        return Outcome::stop();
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
        int answerLength;
    };
    const InfoRequest infoRequests[] = {
        {buildGetLockStatus, m_lockStatusBlock->data(), int(m_lockStatusBlock->size()), 3,
         Frame::lockStatusAnswerLength},
        {buildGetLockConfig, m_lockConfigBlock->data(), int(m_lockConfigBlock->size()), 3,
         Frame::lockConfigAnswerLength},
        {buildGetLockIdentity, m_lockIdentityBlock->data(), int(m_lockIdentityBlock->size()), 2,
         Frame::lockIdentityAnswerLength},
    };
    int step = 1;
    for (const InfoRequest& request : infoRequests) {
        const int length = request.build(frame, int(sizeof frame));
        const LockAnswer answer = keypad.lockRequest(frame, length, request.answerLength);
        if (!answer.ok())
            return fail(answer.failure);
        copyAnswerBytes(request.block, request.size, keypad.answer(), answer.length, request.first);
        progress(step++);
        if (stopped())
            return Outcome::stop();
    }

    m_archived = ArchiveNewest();
    if (m_archiveLookup) {
        m_archived = m_archiveLookup(archiveSerialNumber(*m_lockIdentityBlock));
        const QVector<QByteArray>& newest = m_archived.newestFirst;
        // Anything short or malformed: the plain download.
        if (newest.size() < overlapRecords ||
            !std::all_of(newest.cbegin(), newest.cbegin() + overlapRecords,
                         [](const QByteArray& r) { return r.size() == eventRecordSize; }))
            m_archived = ArchiveNewest();
    }

    m_timeChangeBlock->fill(0);
    if (firmwareVersion(*m_lockIdentityBlock) >= firstVersionWithTimeChanges) {
        for (int i = 0; i < timeChangeRecords; ++i) {
            const int length =
                buildReadRecord(frame, int(sizeof frame), Frame::selectorTimeChange, quint8(i));
            const LockAnswer answer =
                keypad.recordRequest(frame, length, Frame::timeChangeAnswerLength);
            if (!answer.ok())
                return fail(answer.failure);
            const RecordResult result =
                classifyRecordAnswer(keypad.answer(), answer.length, Frame::timeChangeAnswerLength);
            if (result.kind != RecordResult::Record && result.kind != RecordResult::NoMoreRecords)
                return fail(result.failure);
            if (result.kind == RecordResult::Record) {
                copyAnswerBytes(m_timeChangeBlock->data() + i * timeChangeRecordSize,
                                timeChangeRecordSize, keypad.answer(), answer.length, 2);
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
        m_eventsFromLock = stored;
        emit eventsReceived(stored);
        return true;
    };

    // One event request and its classification; the failure, if any, in failure.
    qint64 got = 0;
    RecordResult result;
    KeypadFailure failure;
    const auto readEvent = [&](const quint8* request, int requestLength) {
        const LockAnswer answer =
            keypad.recordRequest(request, requestLength, Frame::eventAnswerLength);
        if (!answer.ok()) {
            failure = answer.failure;
            return false;
        }
        got = answer.length;
        result = classifyRecordAnswer(keypad.answer(), got, Frame::eventAnswerLength);
        failure = result.failure;
        return result.kind == RecordResult::Record || result.kind == RecordResult::NoMoreRecords;
    };

    int length = buildReadRecord(frame, int(sizeof frame), Frame::selectorFirstEvent, 0);
    if (!readEvent(frame, length))
        return fail(failure);
    if (result.kind == RecordResult::NoMoreRecords) {
        m_readWholeLog = true;
        return Outcome::success();
    }
    storeEvent(got);
    if (stored >= m_eventLimit)
        return Outcome::success();
    progress(4);
    if (stopped())
        return Outcome::stop();

    length = buildNextEvent(frame, int(sizeof frame));
    for (int counter = 5;; ++counter) {
        if (!readEvent(frame, length))
            return fail(failure);
        if (result.kind == RecordResult::NoMoreRecords) {
            m_readWholeLog = true;
            return Outcome::success();
        }
        if (!storeEvent(got))
            return Outcome::success();
        if (reachedArchive(stored)) {
            // The rest is in the archive: the bar ends as after the last event.
            m_stoppedAtArchive = true;
            progress(m_eventLimit + extraSteps);
            return Outcome::success();
        }
        if (stored >= m_eventLimit)
            return Outcome::success();
        progress(counter);
        if (stopped())
            return Outcome::stop();
    }
}
