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
    : m_bridge(&bridge), m_deviceIndex(deviceIndex), m_usersLogBuffer(usersLogBuffer),
      m_success(success), m_readMode(readMode)
{
}

void UsersLogWorker::stopWork()
{
    m_stop->store(true);
}

void UsersLogWorker::doWork()
{
    if (m_success)
        *m_success = false;

    UsbLink link(m_bridge, m_readMode);
    KeypadExchange keypad(&link);
    const auto fail = [&](const KeypadFailure& failure) {
        keypad.close();
        emit ErrorCritical(failure.text(context));
        emit finished();
    };
    const auto stopCheck = [&] {
        if (!stopped())
            return false;
        keypad.close();
        emit finished();
        return true;
    };

    if (!keypad.openKeypadLink(m_deviceIndex)) {
        emit ErrorCritical(keypadMessageText(KeypadMessage::UnableToOpen, context));
        emit finished();
        return;
    }
    if (stopCheck())
        return;

    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, m_stop.get());
    if (contact.outcome == KeypadContact::Stopped) {
        emit finished();
        return;
    }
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

    emit setProgress(true);
    emit updateProgress(0);
    if (stopCheck())
        return;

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
        if (stopCheck())
            return;
    }

    if (m_success)
        *m_success = true;
    keypad.close();
    emit finished();
}
