/*
 * Downloads a lock's audit through the keypad as a loop of numbered steps: after contacting the
 * keypad and checking its download mode, it reads the lock status, configuration and identity,
 * then one time-change record per step (skipped for firmware below 105), then the events through
 * an EventReader. Each answer is only taken once the following exchange shows nothing stray after
 * it; a doubtful answer sends the loop back to the last step asked, at most maxRedos times without
 * reaching a new step. Once the identity is known, an optional archive lookup lets the event read
 * stop where the lock's last records match the archive's newest, and the archive then completes
 * the event list. The counters read after the run are reset at its start.
 */
#include "workers/DownloadAuditWorker.h"

#include "audit/LockInfoDecoding.h"
#include "link/EventReader.h"
#include "link/Frames.h"
#include "link/KeypadExchange.h"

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

// 0 and -3 both give maxEvents; 50 gives 50 as long as 50 does not exceed maxEvents.
int DownloadAuditWorker::eventLimitFor(int eventCount)
{
    // The count is taken as unsigned: a negative value is a huge count, so everything.
    if (eventCount <= 0 || eventCount > maxEvents)
        return maxEvents;
    return eventCount;
}

QString DownloadAuditWorker::archiveSerialNumber(const LockIdentityBlock& block)
{
    // Zero bytes are removed and spaces trimmed, so padding in the identity block does not change
    // the key the archive is searched by.
    QString serial = lockSerialNumber(block.data());
    serial.remove(QChar(0));
    return serial.trimmed();
}

int DownloadAuditWorker::completeFromArchive(EventRecordBuffer& buffer, int eventsFromLock,
                                             const QVector<QByteArray>& archiveNewestFirst,
                                             int eventCount)
{
    const int limit = eventLimitFor(eventCount);
    // The lock must have given at least the overlap and no more than the limit, and the archive
    // must hold at least the overlap; otherwise nothing is written.
    if (eventsFromLock < overlapRecords || eventsFromLock > limit ||
        archiveNewestFirst.size() < overlapRecords)
        return -1;
    const auto at = [&](int event) { return buffer.data() + event * eventRecordSize; };
    // Archive record i, newest first, must equal buffer event eventsFromLock - 3 + i: with 10
    // events from the lock, archive 0, 1, 2 match events 7, 8, 9.
    for (int i = 0; i < overlapRecords; ++i) {
        const QByteArray& record = archiveNewestFirst.at(i);
        const int event = eventsFromLock - overlapRecords + i;
        if (record.size() != eventRecordSize ||
            std::memcmp(record.constData(), at(event), std::size_t(eventRecordSize)) != 0)
            return -1;
    }
    int total = eventsFromLock;
    // The records after the overlap are appended until the limit or the first record of the wrong
    // size: 10 from the lock, 8 archived and a limit of 12 append archive records 3 and 4 and
    // return 12.
    for (int i = overlapRecords; i < archiveNewestFirst.size() && total < limit; ++i) {
        const QByteArray& record = archiveNewestFirst.at(i);
        if (record.size() != eventRecordSize)
            break;
        std::memcpy(at(total), record.constData(), std::size_t(eventRecordSize));
        ++total;
    }
    return total;
}

bool DownloadAuditWorker::reachedArchive(const QVector<EventRecordBytes>& last, int position) const
{
    const QVector<QByteArray>& newest = m_archived.newestFirst;
    // Without a full overlap to compare, or before the reader has passed overlapRecords events,
    // the read goes on.
    if (newest.size() < overlapRecords || last.size() != overlapRecords ||
        position < overlapRecords)
        return false;
    // The archive must hold the rest of what a full download reads: up to the limit, or back to
    // where the lock's log begins. One filled by shorter downloads alone would give fewer events
    // than the lock has.
    if (!m_archived.reachesLogStart && position - overlapRecords + newest.size() < m_eventLimit)
        return false;
    // The records are compared in the order read against the archive's newest first, the same
    // pairing completeFromArchive checks.
    for (int i = 0; i < overlapRecords; ++i) {
        if (std::memcmp(last.at(i).data(), newest.at(i).constData(),
                        std::size_t(eventRecordSize)) != 0)
            return false;
    }
    return true;
}

void DownloadAuditWorker::lookUpArchive(const QString& serial)
{
    // Reset first, so with no lookup set, or a result rejected below, the archive stays empty and
    // run() installs no reachedArchive hook.
    m_archived = ArchivedNewest();
    if (!m_archiveLookup)
        return;
    m_archived = m_archiveLookup(serial);
    const QVector<QByteArray>& newest = m_archived.newestFirst;
    // Anything short or malformed: the plain download.
    if (newest.size() < overlapRecords ||
        !std::all_of(newest.cbegin(), newest.cbegin() + overlapRecords,
                     [](const QByteArray& r) { return r.size() == eventRecordSize; }))
        m_archived = ArchivedNewest();
    // Only an archive holding the log from its start can say how many events to expect; the count
    // is capped at the limit.
    if (m_archived.reachesLogStart)
        emit expectedEvents(qMin(m_archived.newestFirst.size(), m_eventLimit));
}

void DownloadAuditWorker::storeEvents(const QVector<EventRecordBytes>& events)
{
    auto& buffer = *m_eventRecordBuffer;
    // Events beyond the buffer's capacity are dropped, and slots after the last stored event keep
    // whatever they held.
    const int count = qMin(events.size(), int(buffer.size() / eventRecordSize));
    for (int i = 0; i < count; ++i)
        std::copy(events.at(i).cbegin(), events.at(i).cend(), buffer.begin() + i * eventRecordSize);
}

KeypadFailure DownloadAuditWorker::communicationError()
{
    KeypadFailure failure;
    failure.message = KeypadMessage::CommunicationError;
    return failure;
}

int DownloadAuditWorker::firmwareVersion(const LockIdentityBlock& block)
{
    return lockFirmwareNumber(block.data());
}

void DownloadAuditWorker::progress(int step)
{
    emit setProgress(true);
    // Integer percentage of limit + 13 steps: with a limit of 1000, step 3 gives 300 / 1013 = 0,
    // and step 1013 gives 100.
    emit updateProgress(step * 100 / (m_eventLimit + extraSteps));
    emit SetText(tr("Downloading audit..."), false);
}

QString DownloadAuditWorker::archiveCountsText(int fromLock, int fromArchive)
{
    return tr("Events from the lock: %1, from the archive: %2").arg(fromLock).arg(fromArchive);
}

QString DownloadAuditWorker::doneText() const
{
    return tr("Done");
}

// The whole download, up to "Done" or the one message.
LinkWorker::Outcome DownloadAuditWorker::run(UsbLink& link, LinkHandle& handle)
{
    // Cleared at each run so a run that fails early does not report the counts of an earlier one.
    m_eventsFromLock = 0;
    m_eventsFromArchive = 0;
    m_eventsKept = 0;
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
    // The keypad's contact answer is kept from byte 3 on as the keypad information.
    copyAnswerBytes(m_keypadInfoBlock->data(), int(m_keypadInfoBlock->size()), keypad.answer(),
                    contact.length, 3);
    emit setProgress(true);
    if (!keypadDownloadModeOn(keypad.answer(), contact.length)) {
        KeypadFailure failure;
        failure.message = KeypadMessage::EnableDownloadMode;
        return fail(failure);
    }

    // Lock status, configuration and identity: the useful bytes of each answer.
    struct InfoRequest
    {
        int (*build)(quint8*, int);
        quint8* block;
        int size;
        int first;
        int answerLength;
        int answerMax;
    };
    // One row per information step: the frame builder, the block to fill, the first useful answer
    // byte (2 for the identity, 3 for the others) and the expected and largest answer lengths.
    const InfoRequest infoRequests[] = {
        {buildGetLockStatus, m_lockStatusBlock->data(), int(m_lockStatusBlock->size()), 3,
         Frame::lockStatusAnswerLength, Frame::lockStatusAnswerMax},
        {buildGetLockConfig, m_lockConfigBlock->data(), int(m_lockConfigBlock->size()), 3,
         Frame::lockConfigAnswerLength, Frame::lockConfigAnswerMax},
        {buildGetLockIdentity, m_lockIdentityBlock->data(), int(m_lockIdentityBlock->size()), 2,
         Frame::lockIdentityAnswerLength, Frame::lockIdentityAnswerMax},
    };
    constexpr int infoSteps = 3;
    // Steps 0 to 2 are the information requests, each following step reads one time-change record,
    // and eventsStep is the event read.
    constexpr int eventsStep = infoSteps + timeChangeRecords;
    // The firmware can only be checked once the identity (step 2) is taken, so the choice to skip
    // the time-change steps is made as that step ends.
    const auto nextStep = [this](int step) {
        // Locks before firmware 1.05 keep no time-change records.
        if (step + 1 == infoSteps &&
            firmwareVersion(*m_lockIdentityBlock) < firstVersionWithTimeChanges)
            return eventsStep;
        return step + 1;
    };

    quint8 frame[Frame::answerCapacity];
    // Each answer is taken once the next exchange has found nothing after it; when it finds
    // stray bytes, the step before is asked again (a bounded number of times).
    int step = 0;
    // lastAsked stays -1 until the first answer is taken; furthest is the highest step reached so
    // far.
    int lastAsked = -1;
    int furthest = 0;
    int redos = 0; // since the last step never reached before
    QString lookedUp;
    bool looked = false;
    for (;;) {
        if (step < eventsStep) {
            LockAnswer answer;
            if (step < infoSteps) {
                const InfoRequest& request = infoRequests[step];
                const int length = request.build(frame, int(sizeof frame));
                answer = keypad.lockRequest(frame, length, request.answerLength, request.answerMax);
            } else {
                const int length = buildReadRecord(
                    frame, int(sizeof frame), Frame::selectorTimeChange, quint8(step - infoSteps));
                answer = keypad.recordRequest(frame, length, Frame::timeChangeAnswerLength);
            }
            // The previous answer is in doubt: go back to the last step taken, or repeat this one
            // when none was taken yet; the ninth redo in a row without a new step fails.
            if (answer.previousDoubtful) {
                if (++redos > maxRedos)
                    return fail(communicationError());
                step = lastAsked >= 0 ? lastAsked : step;
                continue;
            }
            if (!answer.ok())
                return fail(answer.failure);
            if (step < infoSteps) {
                const InfoRequest& request = infoRequests[step];
                copyAnswerBytes(request.block, request.size, keypad.answer(), answer.length,
                                request.first);
                // The time-change block is zeroed once the identity is in, so records that are
                // skipped read as zeros; a redone identity step zeroes it again.
                if (step + 1 == infoSteps)
                    m_timeChangeBlock->fill(0);
                progress(step + 1);
                if (stopped())
                    return Outcome::stop();
            } else {
                const RecordResult result = classifyRecordAnswer(keypad.answer(), answer.length,
                                                                 Frame::timeChangeAnswerLength);
                // Both a record and the lock's "no more records" move on; any other classification
                // ends the download.
                if (result.kind != RecordResult::Record &&
                    result.kind != RecordResult::NoMoreRecords)
                    return fail(result.failure);
                // Each time-change step writes its own slot: step 5 fills record 2; with no more
                // records the slot is zeroed.
                quint8* record =
                    m_timeChangeBlock->data() + (step - infoSteps) * timeChangeRecordSize;
                if (result.kind == RecordResult::Record)
                    copyAnswerBytes(record, timeChangeRecordSize, keypad.answer(), answer.length,
                                    2);
                else
                    std::fill(record, record + timeChangeRecordSize, quint8(0));
            }
            lastAsked = step;
            step = nextStep(step);
            // Only reaching a step never reached before resets the redo count, so going back and
            // forth over the same steps still runs into maxRedos.
            if (step > furthest) {
                furthest = step;
                redos = 0;
            }
            continue;
        }

        // The archive is asked once the identity is taken (and asked again only for another).
        const QString serial = archiveSerialNumber(*m_lockIdentityBlock);
        // The archive is asked once per serial number; a redone identity step that yields another
        // serial asks again.
        if (!looked || serial != lookedUp) {
            looked = true;
            lookedUp = serial;
            lookUpArchive(serial);
        }
        // A new reader each pass, so after a redo the events are read again from the start.
        EventReader reader(keypad, m_eventLimit);
        EventReader::Hooks hooks;
        hooks.stop = m_stop.get();
        hooks.archiveOverlap = overlapRecords;
        hooks.onRecord = [this](int records) {
            emit eventsReceived(records);
            // At the limit no progress is emitted here.
            if (records < m_eventLimit)
                progress(infoSteps + records);
        };
        hooks.onWalk = [this] { emit SetText(tr("Checking the events read..."), false); };
        // With no usable archive the hook stays unset, so the reader never stops early.
        if (!m_archived.newestFirst.isEmpty()) {
            hooks.reachedArchive = [this](const QVector<EventRecordBytes>& last, int position) {
                return reachedArchive(last, position);
            };
        }
        const EventReader::Outcome outcome = reader.run(hooks);
        if (outcome.kind == EventReader::Outcome::RedoPrevious) {
            if (++redos > maxRedos)
                return fail(communicationError());
            // lastAsked is at least the identity step here, since the event read only starts after
            // the information steps; that step is asked again before events are read anew.
            step = lastAsked;
            continue;
        }
        const EventWalk& walk = reader.walk();
        // On failure or Cancel only the events whose places are certain are stored, and
        // eventsFromLock stays 0.
        if (outcome.kind != EventReader::Outcome::Done) {
            // Only the events whose places are certain may be offered to keep.
            const QVector<EventRecordBytes> certain = walk.certainEvents();
            storeEvents(certain);
            m_eventsKept = certain.size();
            if (outcome.kind == EventReader::Outcome::Stopped)
                return Outcome::stop();
            return fail(outcome.failure);
        }
        const QVector<EventRecordBytes> events = walk.events();
        storeEvents(events);
        m_eventsFromLock = events.size();
        m_eventsKept = events.size();
        m_readWholeLog = walk.readWholeLog();
        m_stoppedAtArchive = walk.stoppedAtArchive();
        // When the reader stopped at the archive's records, the buffer is completed from the
        // archive and the counts split between lock and archive.
        if (m_stoppedAtArchive) {
            const int total = completeFromArchive(*m_eventRecordBuffer, m_eventsFromLock,
                                                  m_archived.newestFirst, m_eventLimit);
            // Cannot happen: these very records were matched.
            if (total < 0)
                return fail(communicationError());
            m_eventsFromArchive = total - m_eventsFromLock;
            m_eventsKept = total;
            // Emits step limit + 13, which gives exactly 100.
            progress(m_eventLimit + extraSteps); // the rest is in the archive: the bar ends full
        }
        return Outcome::success();
    }
}
