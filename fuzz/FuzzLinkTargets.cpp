/*
 * Two fuzz targets drive the link layer and the workers through a FuzzBridge, with the first 8
 * input bytes as the plan and the rest as the bridge's answers. fuzzExchange repeatedly builds a
 * request chosen by the plan and sends it as a raw exchange, a keypad contact or a lock request.
 * It checks that answers stay within their buffers, that failures close the link, and that opens
 * match closes. fuzzWorkers runs one of four workers to the end and checks that it finishes once
 * with at most one message. On success it passes the result to decoders, and for downloads through
 * a save-and-reload round trip. Running out of input is the stop signal in both: a local flag in
 * one, the worker's stop flag in the other.
 */
#include "FuzzBridge.h"
#include "FuzzTargets.h"

#include "audit/AuditDecoding.h"
#include "audit/AuditFile.h"
#include "audit/DallasImage.h"
#include "audit/EventDecoding.h"
#include "audit/LockInfoDecoding.h"
#include "audit/UsersLog.h"
#include "link/Frames.h"
#include "link/KeypadExchange.h"
#include "link/LinkTrace.h"
#include "link/UsbLink.h"
#include "workers/DownloadAuditWorker.h"
#include "workers/ReadDallasWorker.h"
#include "workers/UsersLogWorker.h"
#include "workers/WriteDallasWorker.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The harness's own choices come first; the bridge answers from the rest.
constexpr std::size_t planSize = 8;

// Runs each classifier and decoder on the answer and ignores their results, so each is exercised
// on any length and content the bridge produced.
void useAnswer(const quint8* answer, qint64 length)
{
    answerCrcValid(answer, length);
    classifyLockAnswer(answer, length);
    classifyRecordAnswer(answer, length, Frame::eventAnswerLength);
    classifyRecordAnswer(answer, length, Frame::timeChangeAnswerLength);
    UsersLog::entryAnswerComplete(answer, length);
    keypadDownloadModeOn(answer, length);
    quint8 info[12];
    copyAnswerBytes(info, int(sizeof info), answer, length, 3);
    UsersLog::answerMeansUnsupported(answer, length);
}

// The low three bits of choice pick one of eight request builders. The whole byte is also passed
// on: as the record selector argument, as the key block offset times 32 (choice 14 gives 448), and
// as the users-log entry.
int buildRequest(quint8 choice, quint8* frame, int capacity)
{
    switch (choice % 8) {
    case 0:
        return buildGetKeypadStatus(frame, capacity);
    case 1:
        return buildGetLockStatus(frame, capacity);
    case 2:
        return buildGetLockIdentity(frame, capacity);
    case 3:
        return buildReadRecord(frame, capacity, Frame::selectorFirstEvent, choice);
    case 4:
        return buildNextEvent(frame, capacity);
    case 5:
        return buildKeyPresence(frame, capacity);
    case 6:
        return buildReadKeyBlock(frame, capacity, quint16(choice * 32));
    default:
        return buildGetUsersLogEntry(frame, capacity, choice);
    }
}

} // namespace

// Input: 8 plan bytes (bit 0 of the first: read mode; the others pick requests, answer
// capacities and whether the keypad discipline is used), then the bridge's answers.
int fuzzExchange(const std::uint8_t* data, std::size_t size)
{
    // Initialization runs before the size check, so it happens for every input.
    fuzzInitialize();
    if (size < planSize)
        return 0;
    const std::uint8_t* plan = data;
    FuzzBridge bridge(data + planSize, size - planSize);
    bool exhausted = false;
    bridge.onExhausted = [&exhausted] { exhausted = true; };
    std::atomic<bool> stop(false);

    UsbLink link(&bridge);
    // Bit 0 of the first plan byte picks the read mode for the whole run.
    link.setReadMode((plan[0] & 0x01) ? UsbLink::ReadMode::WaitFullWindow
                                      : UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    // If the first open fails, the run scores 0.
    if (!keypad.openKeypadLink(0))
        return 0;

    // The tiny capacities 12, 3 and 1 force answers longer than their buffers.
    static const int capacities[] = {Frame::answerCapacity, UsbLink::readChunk, 12, 3, 1};
    int answered = 0;
    // Ends when the bridge runs out of input or after 4096 steps, whichever comes first.
    for (int step = 0; !exhausted && step < 4096; ++step) {
        // Plan bytes 1..7 repeat, and step is added when building the request, so the same plan
        // byte yields different requests. For example, step 9 uses plan[3] with choice + 9.
        const quint8 choice = plan[1 + step % (planSize - 1)];
        // A failed contact or lock request closes the link, so it is reopened here; if that fails,
        // the loop ends.
        if (!keypad.isOpen() && !keypad.openKeypadLink(0))
            break;
        quint8 frame[Frame::answerCapacity];
        const int length = buildRequest(quint8(choice + step), frame, int(sizeof frame));
        fuzzCheck(length > 0 && length <= int(sizeof frame), "requests fit a frame");

        // Bits 3-4 of choice pick the path: 0 for a raw exchange, 1 for keypad contact, 2 or 3 for
        // a lock request.
        switch ((choice >> 3) % 4) {
        case 0: {
            // Bits 5-7 modulo 5 pick the buffer: for example, choice 0xE0 gives 7 % 5 = 2, a
            // 12-byte buffer.
            const int capacity = capacities[(choice >> 5) % 5];
            std::vector<quint8> answer(std::size_t(capacity), 0);
            const qint64 got =
                link.exchange(keypad.handle(), frame, length, answer.data(), capacity);
            fuzzCheck(got <= capacity, "an answer fits its buffer");
            if (got > 0) {
                ++answered;
                useAnswer(answer.data(), got);
            }
            break;
        }
        case 1: {
            const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, &stop);
            fuzzCheck(contact.length >= 0 && contact.length <= Frame::answerCapacity,
                      "keypad answer within its buffer");
            if (contact.outcome == KeypadContact::Answered) {
                ++answered;
                fuzzCheck(answerCrcValid(keypad.answer(), contact.length), "keypad answer checked");
                useAnswer(keypad.answer(), contact.length);
            } else {
                // A failed contact must leave the link closed and carry a non-empty message.
                fuzzCheck(!keypad.isOpen(), "a failed contact closes the link");
                fuzzCheck(!contact.failure.text("DownloadAuditWorker").isEmpty(),
                          "a failed contact says why");
            }
            break;
        }
        default: {
            const LockAnswer answer =
                keypad.lockRequest(frame, length, 1, Frame::lockIdentityAnswerMax);
            const qint64 got = answer.length;
            fuzzCheck(got <= Frame::answerCapacity, "lock answer within its buffer");
            if (got > 0) {
                ++answered;
                useAnswer(keypad.answer(), got);
                // Bytes past the answer read as 0, never as an earlier answer's.
                for (int i = int(got); i < Frame::answerCapacity; ++i)
                    fuzzCheck(keypad.answer()[i] == 0, "nothing past the answer");
            } else if (!answer.previousDoubtful) {
                fuzzCheck(!keypad.isOpen(), "no answer from the lock closes the link");
            }
            break;
        }
        }
    }
    keypad.close();
    // The bridge counts close calls, so this requires exactly one close per successful open.
    fuzzCheck(bridge.opens == bridge.closes, "every link opened is closed");
    return answered > 0 ? 1 : 0;
}

namespace {

// Counts of one worker run's signals, checked by checkEnded.
struct WorkerRun
{
    int finished = 0;
    int critical = 0;
    int information = 0;
};

// The lambdas hold run by reference, so run must outlive every signal the worker emits; both live
// in the caller's frame.
template <class Worker> void watch(Worker& worker, WorkerRun& run)
{
    QObject::connect(&worker, &Worker::finished, [&run] { ++run.finished; });
    QObject::connect(&worker, &Worker::ErrorCritical, [&run](const QString& text) {
        fuzzCheck(!text.isEmpty(), "messages have a text");
        ++run.critical;
    });
    QObject::connect(&worker, &Worker::updateProgress, [](int progress) {
        fuzzCheck(progress >= 0 && progress <= 100, "progress within 0..100");
    });
}

void checkEnded(const WorkerRun& run, const FuzzBridge& bridge)
{
    fuzzCheck(run.finished == 1, "a worker finishes once");
    // Critical and information messages together may number at most one.
    fuzzCheck(run.critical + run.information <= 1, "at most one message");
    fuzzCheck(bridge.opens == bridge.closes, "the link is closed at the end");
}

int downloadAudit(FuzzBridge& bridge, quint8 parameter, quint8 display)
{
    auto store = std::make_unique<AuditStore>();
    bool success = false;
    DownloadAuditWorker worker(bridge, 0, &store->keypadInfoBlock, &store->lockIdentityBlock,
                               &store->lockStatusBlock, &store->lockConfigBlock,
                               &store->eventRecordBuffer, &store->timeChangeBlock, parameter,
                               &success);
    WorkerRun run;
    watch(worker, run);
    QObject::connect(&worker, &DownloadAuditWorker::ErrorInformation,
                     [&run](const QString&) { ++run.information; });
    // Running out of input now sets the worker's stop flag, ending the run as a cancel would.
    const StopFlag stop = worker.stopFlag();
    bridge.onExhausted = [stop] { stop->store(true); };
    worker.doWork();
    checkEnded(run, bridge);
    if (!success)
        return 0;
    // A successful download must have ended with exactly one information message and no critical
    // one.
    fuzzCheck(run.information == 1 && run.critical == 0, "a download ends with Done");
    store->auditFromLock = true;
    // Display bit 0 feeds decodeLockAudit; bits 1 and 2 feed eventRowTexts.
    decodeLockAudit(*store, display & 1);
    // The event list may run up to 8 past maxEventRecords.
    fuzzCheck(store->lockEvents.size() <= int(AuditStore::maxEventRecords) + 8,
              "no more events than the buffer holds");
    for (const AuditEvent& event : qAsConst(store->displayedEvents))
        eventRowTexts(event, (display >> 1) & 1, (display >> 2) & 1);
    informationPanelFields(*store, 0, 0);
    usersTableRows(store->lockInfo);
    AuditFile file;
    auto again = std::make_unique<AuditStore>();
    // Serializing the store and reading it into a fresh store must succeed.
    fuzzCheck(file.deserialize(AuditFile::serialize(*store, QStringLiteral("x")), *again),
              "a downloaded audit saves and reads back");
    return 1;
}

int usersLog(FuzzBridge& bridge, quint8 display)
{
    auto buffer = std::make_unique<UsersLogBuffer>();
    // Zeroed first, so any bytes the worker did not write are defined.
    buffer->fill(0);
    bool success = false;
    UsersLogWorker worker(bridge, 0, buffer.get(), &success);
    WorkerRun run;
    watch(worker, run);
    QObject::connect(&worker, &UsersLogWorker::ErrorInformation,
                     [&run](const QString&) { ++run.information; });
    const StopFlag stop = worker.stopFlag();
    bridge.onExhausted = [stop] { stop->store(true); };
    worker.doWork();
    checkEnded(run, bridge);
    if (!success)
        return 0;
    const auto rows =
        UsersLog::decode(buffer->data(), buffer->size(), display & 1, (display >> 1) & 1);
    // Decoding always yields exactly displayedRows rows, whatever the buffer holds.
    fuzzCheck(rows.size() == UsersLog::displayedRows, "every displayed row");
    return 1;
}

int readDallas(FuzzBridge& bridge, quint8 parameter, quint8 display)
{
    auto store = std::make_unique<AuditStore>();
    // Filled with a fixed non-zero byte before reading, so blocks the worker did not read hold a
    // known pattern.
    store->dallasImage.fill(0xA5);
    // A parameter of 0 reads every block; any other value reads that many, from 1 to 255.
    const int blocks = parameter == 0 ? DallasImage::blockCount : parameter;
    ReadDallasWorker worker(bridge, &store->dallasImage, blocks);
    WorkerRun run;
    watch(worker, run);
    bool done = false;
    QObject::connect(&worker, &ReadDallasWorker::ErrorInformation,
                     [&run, &done](const QString&, bool isDone) {
                         ++run.information;
                         done = isDone;
                     });
    const StopFlag stop = worker.stopFlag();
    bridge.onExhausted = [stop] { stop->store(true); };
    worker.doWork();
    checkEnded(run, bridge);
    // Counts as done only when the message's second argument says so.
    if (!done)
        return 0;
    store->auditFromLock = false;
    if (!decodeKeyAudit(*store, display & 1).ok)
        return 0;
    for (const AuditEvent& event : qAsConst(store->displayedEvents))
        eventRowTexts(event, (display >> 1) & 1, (display >> 2) & 1);
    informationPanelFields(*store, 0, 0);
    return 1;
}

int writeDallas(FuzzBridge& bridge, quint8 parameter)
{
    auto store = std::make_unique<AuditStore>();
    // The blank image's block count is used when the parameter is 0.
    const int blankBlocks = prepareBlankDallasImage(*store);
    const int blocks = parameter == 0 ? blankBlocks : parameter;
    WriteDallasWorker worker(bridge, &store->dallasImage, blocks);
    WorkerRun run;
    watch(worker, run);
    bool done = false;
    // Here any information message counts as done.
    QObject::connect(&worker, &WriteDallasWorker::ErrorInformation, [&run, &done](const QString&) {
        ++run.information;
        done = true;
    });
    const StopFlag stop = worker.stopFlag();
    bridge.onExhausted = [stop] { stop->store(true); };
    worker.doWork();
    checkEnded(run, bridge);
    return done && run.critical == 0 ? 1 : 0;
}

} // namespace

// Input: 8 plan bytes (the first picks the worker and whether the bridge opens, the second is
// the event or block count, the third picks the display), then the bridge's answers.
int fuzzWorkers(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    if (size < planSize)
        return 0;
    FuzzBridge bridge(data + planSize, size - planSize);
    // Bit 7 makes open fail, so the worker takes its no-device path.
    bridge.openFails = (data[0] & 0x80) != 0;
    // Bits 0-1 pick the worker; data[1] is passed on as the count parameter, data[2] as the
    // display flags.
    switch (data[0] & 0x03) {
    case 0:
        return downloadAudit(bridge, data[1], data[2]);
    case 1:
        return usersLog(bridge, data[2]);
    case 2:
        return readDallas(bridge, data[1], data[2]);
    default:
        return writeDallas(bridge, data[1]);
    }
}
