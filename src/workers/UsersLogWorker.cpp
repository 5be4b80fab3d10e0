#include "UsersLogWorker.h"

#include "Frames.h"
#include "KeypadExchange.h"
#include "UsersLog.h"

namespace {
constexpr const char* context = "UsersLogWorker";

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

    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, m_stop.get());
    if (contact.outcome == KeypadContact::Stopped)
        return Outcome::stop();
    if (contact.outcome == KeypadContact::Failed)
        return fail(contact.failure);
    emit setProgress(true);
    if (!keypadDownloadModeOn(keypad.answer(), contact.length))
        return fail(failureOf(KeypadMessage::EnableDownloadMode));

    quint8 frame[Frame::answerCapacity];
    int length = buildGetLockIdentity(frame, int(sizeof frame));
    LockAnswer answer = keypad.lockRequest(frame, length, UsersLog::identityAnswerMinLength);
    if (!answer.ok())
        return fail(answer.failure);
    const auto classes = UsersLog::classTable(keypad.answer(), answer.length);
    if (m_lockIdentityBlock) {
        copyAnswerBytes(m_lockIdentityBlock->data(), int(m_lockIdentityBlock->size()),
                        keypad.answer(), answer.length, LockIdentityLayout::answerBlockStart);
    }

    emit setProgress(true);
    emit updateProgress(0);
    if (stopped())
        return Outcome::stop();

    for (int u = 0; u < UsersLog::entryCount; ++u) {
        length = buildGetUsersLogEntry(frame, int(sizeof frame), quint8(u));
        answer = keypad.lockRequest(frame, length, &UsersLog::entryAnswerComplete);
        if (!answer.ok())
            return fail(answer.failure);
        const qint64 got = answer.length;
        if (!UsersLog::entryAnswerMarked(keypad.answer(), got))
            return fail(failureOf(KeypadMessage::CommunicationError));
        if (UsersLog::answerMeansUnsupported(keypad.answer(), got))
            return fail(failureOf(KeypadMessage::FirmwareNotCompatible));
        const std::size_t offset = std::size_t(u) * UsersLog::recordSize;
        if (offset + UsersLog::recordSize <= m_usersLogBuffer->size()) {
            UsersLog::storeRecord(m_usersLogBuffer->data() + offset, keypad.answer(), got,
                                  classes[std::size_t(u)]);
        }
        emit setProgress(true);
        emit updateProgress((200 + 100 * u) / UsersLog::entryCount);
        if (stopped())
            return Outcome::stop();
    }
    return Outcome::success();
}
