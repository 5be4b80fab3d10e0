#pragma once

// The exchange discipline with the keypad and, through it, the lock, shared by the audit and
// users-log downloads. Runs on the worker thread; the only outside value it reads is the stop flag.
//
//   KeypadExchange keypad;                        // or KeypadExchange(&someUsbLink)
//   if (!keypad.openKeypadLink(deviceIndex))  -> emit ErrorCritical(message text of
//                                                  KeypadMessage::UnableToOpen)
//   const KeypadContact c = keypad.contactKeypad(KeypadExchange::WaitForKeypad, &m_stop);
//   if (c.outcome == KeypadContact::Stopped) -> finish, no message (link already closed)
//   if (c.outcome == KeypadContact::Failed)  -> emit ErrorCritical(c.failure.text("MyWorker"))
//   copyAnswerBytes(keypadInfo, 12, keypad.answer(), c.length, 3); emit setProgress(true);
//   if (!keypadDownloadModeOn(keypad.answer(), c.length)) { keypad.close(); emit ErrorCritical(
//       keypadMessageText(KeypadMessage::EnableDownloadMode, "MyWorker")); ...}
//   quint8 frame[256]; const int n = buildNextEvent(frame, sizeof frame);
//   const LockExchange e = keypad.askLock(frame, n, isWholeRecord, Frame::recordAnswerMax);
//   if (e.clean()) ... classifyRecordAnswer(keypad.answer(), e.length, ...)
//   (requests that name what they read go through lockRequest(), which repeats once)
//   ...
//   keypad.close();
//
// Every failure closes the link before it is returned, so the caller only emits the message.

#include "link/Frames.h"
#include "link/UsbLink.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <atomic>
#include <functional>

enum class KeypadMessage
{
    None,
    UnableToOpen,          // "Unable to open USB interface"
    NoAnswerFromKeypad,    // "No answer from keypad"
    CommunicationError,    // "Communication error"
    EnableDownloadMode,    // "Please enable download mode (function 7) on keypad"
    NoAnswerFromLock,      // "No answer from lock"
    LockError,             // "Lock error %1"
    FirmwareNotCompatible, // "Lock's firmware not compatible with this function"
};

// The source text of a message (untranslated).
const char* keypadMessageSource(KeypadMessage message);
// The message translated in the given context (the class that emits it, e.g.
// "DownloadAuditWorker"); for LockError the number replaces %1.
QString keypadMessageText(KeypadMessage message, const char* context, int lockError = 0);

struct KeypadFailure
{
    KeypadMessage message = KeypadMessage::None;
    int lockError = 0;
    QString text(const char* context) const
    {
        return keypadMessageText(message, context, lockError);
    }
};

struct KeypadContact
{
    enum Outcome
    {
        Answered,
        Stopped,
        Failed
    };
    Outcome outcome = Failed;
    qint64 length = 0; // length of the valid keypad answer in answer()
    KeypadFailure failure;
};

struct RecordResult
{
    enum Kind
    {
        Record,
        NoMoreRecords,
        Failure,
        CutShort // ends before a byte the classification or the record needs
    };
    Kind kind = Failure;
    int classification = 3; // the raw classification value
    KeypadFailure failure;
};

// Download mode (keypad function 7): bit 7 of answer byte 4.
bool keypadDownloadModeOn(const quint8* answer, qint64 length);

// Byte 0 check and the classification of a ReadRecord/NextEvent answer. An answer that ends
// before its kind, its status or (for a record) before recordLength bytes
// (Frame::eventAnswerLength, Frame::timeChangeAnswerLength) is CutShort: not an answer at all, so
// recordRequest() asks once more and then ends with "Communication error". Nothing of it is ever
// stored.
RecordResult classifyRecordAnswer(const quint8* answer, qint64 length, int recordLength);

// True when an answer holds every byte the step reads from it.
using AnswerComplete = std::function<bool(const quint8* answer, qint64 length)>;

// One exchange with the lock, judged: whether its answer can be taken as the answer to this
// request. Only Clean answers are ever stored.
struct LockExchange
{
    enum Verdict
    {
        Clean,
        NoAnswer,   // nothing came within the first window
        LinkFailed, // the bridge failed (a read, write, flush or time-out error)
        CutShort,   // fewer bytes than the step reads
        Doubtful    // too long for one answer, or its CRC does not match on a lock that sends one
    };
    Verdict verdict = NoAnswer;
    qint64 length = 0; // of the answer in answer(), whatever the verdict
    // Bytes came after the previous answer's end (before or while this request was written):
    // the previous answer may have been a stale one, or one doubled on the line.
    bool previousDoubtful = false;
    bool clean() const { return verdict == Clean; }
};

// The result of a request that names what it reads: an answer of `length` bytes in answer(),
// or a failure after which the link is closed, or, before anything is asked again, the news that
// the previous answer is in doubt (the caller asks the previous request again, then this one).
struct LockAnswer
{
    qint64 length = 0;
    KeypadFailure failure;
    bool previousDoubtful = false;
    bool ok() const { return length > 0; }
};

class KeypadExchange
{
public:
    enum ContactMode
    {
        WaitForKeypad,
        OnePass
    };
    static constexpr qint32 keypadBaud = 4800;

    explicit KeypadExchange(UsbLink* link = nullptr);
    // Over a handle its caller owns: the caller closes the link at the end (a failure closes it
    // early all the same).
    KeypadExchange(UsbLink& link, LinkHandle& handle);
    ~KeypadExchange(); // closes a link still open, unless the caller owns the handle

    bool openKeypadLink(int deviceIndex);
    // WaitForKeypad repeats passes (stop flag checked before each) until the keypad answers;
    // OnePass checks the flag once and makes one pass. When a waiting pass fails at once (the
    // bridge is gone: a read, write, flush or time-out failure rather than no answer), the wait
    // pauses for one read window, watching the stop flag, and opens the link again by the same
    // device index, so a cable plugged back in lets the operation go on.
    KeypadContact contactKeypad(ContactMode mode, const std::atomic<bool>* stopFlag);
    // Whether a request changes the lock's state: NextEvent moves its read pointer (and
    // ReadRecord 0x00/0x00 sets it), so a copy of its answer says nothing of where the pointer
    // is; for the others a copy is only a copy.
    enum class Request
    {
        MovesNothing,
        MovesPointer
    };
    // One lock exchange, judged (no repeat): for the event read, which never asks NextEvent
    // again blindly. maxLength: the longest answer the request can have.
    LockExchange askLock(const quint8* frame, int length, const AnswerComplete& complete,
                         int maxLength, Request request);
    // A request that names what it reads, with one repeat: an answer that is missing, cut short
    // (complete() false) or doubtful is asked once more. When the repeat fails too the link is
    // closed, with "No answer from lock" when the repeat got nothing and "Communication error"
    // otherwise. A first exchange that finds the previous answer in doubt returns at once with
    // previousDoubtful set.
    LockAnswer lockRequest(const quint8* frame, int length, const AnswerComplete& complete,
                           int maxLength);
    // The same for an answer that must hold at least neededLength bytes.
    LockAnswer lockRequest(const quint8* frame, int length, int neededLength, int maxLength);
    // ReadRecord (time-change records): cut short as classifyRecordAnswer() says.
    LockAnswer recordRequest(const quint8* frame, int length, int recordLength);
    // Any request exchanged once (no repeat, no judgement), for callers with their own policy.
    qint64 exchangeOnce(const quint8* frame, int length);
    // After a doubtful exchange: waits until the line has been quiet for about as long as an
    // answer takes (whatever was still on its way arrives and is dropped). The number of bytes
    // that came, or a UsbLink::Result code.
    qint64 settle();
    // After the last answer of an operation: 0 when nothing more arrives within ms (a late
    // answer would), so the last answer was the answer to the last request; otherwise the
    // number of bytes that came, or a UsbLink::Result code. A copy of the last answer is quiet.
    qint64 confirmQuiet(int ms = UsbLink::firstReadTimeoutMs);

    // Whether the lock sends a CRC: decided on the first answers of the operation to requests
    // that move nothing. Until then the event read takes answers without it, and so it does for
    // a lock without one.
    enum class LockCrc
    {
        Undecided,
        Sent,
        NotSent
    };
    LockCrc lockCrc() const { return m_lockCrc; }
    static constexpr int crcSampleAnswers = 3;

    void close();
    bool isOpen() const { return *m_handle != 0; }
    LinkHandle& handle() { return *m_handle; }
    UsbLink& link() { return *m_link; }

    // The last answer; bytes past its length are 0.
    const quint8* answer() const { return m_answer; }

private:
    // False when the stop flag was set during the pause.
    bool pauseAndReopen(const std::atomic<bool>* stopFlag);
    // Bytes that only repeat the last answer, of a request that moved nothing.
    bool harmlessCopies(const QByteArray& bytes) const;

    UsbLink m_ownLink;
    int m_deviceIndex = -1;
    UsbLink* m_link;
    LinkHandle m_ownHandle = 0;
    LinkHandle* m_handle = &m_ownHandle;
    bool m_ownsHandle = true;
    LockCrc m_lockCrc = LockCrc::Undecided;
    QByteArray m_lastAnswer; // the bytes of the last answer, for telling copies of it
    bool m_lastMovesNothing = true;
    QVector<double> m_firstByteMs;      // of recent whole lock answers
    double typicalFirstByteMs() const;  // their median, -1 while too few
    double quickestFirstByteMs() const; // their minimum, -1 while too few
    // An answer is early only when it also comes this much before the quickest one.
    static constexpr double earlyMarginMs = 10;
    int m_crcSamples = 0;
    QByteArray m_unmatchedCrc; // an answer whose CRC did not match, while undecided
    quint8 m_answer[Frame::answerCapacity];
};
