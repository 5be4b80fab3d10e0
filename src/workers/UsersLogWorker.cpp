/*
 * Downloads the lock's users log through the keypad and returns how the run ended;
 * LinkWorker::doWork() closes the link and reports it. The run opens the keypad link, contacts the
 * keypad, and checks that download mode is on. It then walks numbered steps: step 0 asks for the
 * lock identity, which gives each user's class, and each later step asks for one user entry, which
 * is stored in the buffer with that class. An answer flagged as doubtful sends the walk back to
 * the step before it. After the last step the line must stay silent. The stop flag is checked
 * after opening, during contact, and after each accepted answer.
 */
#include "workers/UsersLogWorker.h"

#include "audit/UsersLog.h"
#include "link/Frames.h"
#include "link/KeypadExchange.h"

#include <array>

namespace {
// The context passed to KeypadFailure::text() for every failure this worker reports.
constexpr const char* context = "UsersLogWorker";
// An entry answer is a record answer: two of them run together are never one.
constexpr int entryAnswerMax = Frame::recordAnswerMax;

// Builds a failure that carries only a message; its other fields keep their defaults.
KeypadFailure failureOf(KeypadMessage message)
{
    KeypadFailure failure;
    failure.message = message;
    return failure;
}
} // namespace

UsersLogWorker::UsersLogWorker(BridgeBackend& bridge, int deviceIndex,
                               UsersLogBuffer* usersLogBuffer, bool* success,
                               UsbLink::ReadMode readMode)
    : LinkWorker(bridge, readMode, success), m_deviceIndex(deviceIndex),
      m_usersLogBuffer(usersLogBuffer)
{
}

LinkWorker::Outcome UsersLogWorker::run(UsbLink& link, LinkHandle& handle)
{
    KeypadExchange keypad(link, handle);
    const auto fail = [](const KeypadFailure& failure) {
        return Outcome::failure(failure.text(context));
    };

    if (!keypad.openKeypadLink(m_deviceIndex))
        return fail(failureOf(KeypadMessage::UnableToOpen));
    if (stopped())
        return Outcome::stop();

    // The contact gets the stop flag itself, so it can end as Stopped while it is still under way.
    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, m_stop.get());
    if (contact.outcome == KeypadContact::Stopped)
        return Outcome::stop();
    if (contact.outcome == KeypadContact::Failed)
        return fail(contact.failure);
    emit setProgress(true);
    // The download-mode check reads the contact's answer, which is contact.length bytes long.
    if (!keypadDownloadModeOn(keypad.answer(), contact.length))
        return fail(failureOf(KeypadMessage::EnableDownloadMode));

    quint8 frame[Frame::answerCapacity];
    // Starts all zero and is filled from the identity answer at step 0. A redo of step 0 replaces
    // it before any entry uses it.
    std::array<int, UsersLog::entryCount> classes{};
    // Step 0 is the identity (the class of each user), then one step per user. Each answer is
    // taken once the next exchange has found nothing after it; stray bytes there ask the step
    // before again, a bounded number of times. The last answer must be followed by silence.
    constexpr int steps = 1 + UsersLog::entryCount;
    int step = 0;
    int lastAsked = -1;
    int furthest = 0;
    int redos = 0; // since the last step never reached before
    // Returns false on the redo after maxRedos in a row, so with 8 the ninth fails. Otherwise it
    // goes back to the last answered step, whose answer is now in doubt. Before any step is
    // answered (lastAsked is -1), the same step is asked again.
    const auto redo = [&] {
        if (++redos > maxRedos)
            return false;
        step = lastAsked >= 0 ? lastAsked : step;
        return true;
    };
    for (;;) {
        if (step == steps) {
            // A result of 0 means silence and success, a negative result means no answer, and a
            // positive result means late bytes that cast doubt on the last entry.
            const qint64 late = keypad.confirmQuiet();
            if (late == 0)
                return Outcome::success();
            if (late < 0)
                return fail(failureOf(KeypadMessage::NoAnswerFromLock));
            if (!redo())
                return fail(failureOf(KeypadMessage::CommunicationError));
            continue;
        }
        LockAnswer answer;
        if (step == 0) {
            const int length = buildGetLockIdentity(frame, int(sizeof frame));
            answer = keypad.lockRequest(frame, length, UsersLog::identityAnswerMinLength,
                                        Frame::lockIdentityAnswerMax);
        } else {
            // Entry numbers run from 0 to entryCount - 1, one behind the step.
            const int length = buildGetUsersLogEntry(frame, int(sizeof frame), quint8(step - 1));
            answer =
                keypad.lockRequest(frame, length, &UsersLog::entryAnswerComplete, entryAnswerMax);
        }
        // Doubt about the previous answer is handled before this answer's own result, so a
        // doubtful step is redone even when this request failed.
        if (answer.previousDoubtful) {
            if (!redo())
                return fail(failureOf(KeypadMessage::CommunicationError));
            continue;
        }
        if (!answer.ok())
            return fail(answer.failure);
        const qint64 got = answer.length;
        if (step == 0) {
            classes = UsersLog::classTable(keypad.answer(), got);
            if (m_lockIdentityBlock) {
                copyAnswerBytes(m_lockIdentityBlock->data(), int(m_lockIdentityBlock->size()),
                                keypad.answer(), got, LockIdentityLayout::answerBlockStart);
            }
            emit setProgress(true);
            emit updateProgress(0);
        } else {
            const int u = step - 1;
            // An entry answer is checked first for its marking and only then for the unsupported
            // reply.
            if (!UsersLog::entryAnswerMarked(keypad.answer(), got))
                return fail(failureOf(KeypadMessage::CommunicationError));
            if (UsersLog::answerMeansUnsupported(keypad.answer(), got))
                return fail(failureOf(KeypadMessage::FirmwareNotCompatible));
            // Record u begins at u * recordSize; with 8-byte records, user 3 begins at 24. A
            // record that would run past the buffer is skipped, not cut short.
            const std::size_t offset = std::size_t(u) * UsersLog::recordSize;
            if (offset + UsersLog::recordSize <= m_usersLogBuffer->size()) {
                UsersLog::storeRecord(m_usersLogBuffer->data() + offset, keypad.answer(), got,
                                      classes[std::size_t(u)]);
            }
            emit setProgress(true);
            // With 104 entries, this gives 200/104 = 1 for the first user and 10500/104 = 100 for
            // the last.
            emit updateProgress((200 + 100 * u) / UsersLog::entryCount);
        }
        // The step just answered is kept so that a doubt found by the next exchange can return to
        // it.
        lastAsked = step;
        ++step;
        // The redo count resets only when a step is reached for the first time, so going back and
        // forth between known steps cannot go on without end.
        if (step > furthest) {
            furthest = step;
            redos = 0;
        }
        if (stopped())
            return Outcome::stop();
    }
}
