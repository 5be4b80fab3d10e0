#pragma once

// Request frames, CRC-8 and answer checks for the keypad/lock and the Dallas key programmer.
//
//   quint8 frame[256];
//   const int length = buildReadRecord(frame, sizeof frame, 0xFE, 3);   // 01 06 6D FE 03 CRC
//   qint64 got = link.exchange(handle, frame, length, answer, 256);
//   if (got > 0 && answerCrcValid(answer, got)) ...
//
// Every builder writes one whole frame and returns its length, or writes nothing and returns 0
// when the capacity is too small. Answers are read by fixed positions; readers never look past
// the received length (answerByte() gives 0 there).

#include <QtGlobal>

namespace Frame {
constexpr quint8 keypadAddress = 0x7E;
constexpr quint8 lockAddress = 0x01;

constexpr quint8 cmdGetKeypadStatus = 0xA4;
constexpr quint8 cmdGetLockStatus = 0x28;
constexpr quint8 cmdGetLockConfig = 0x89;
constexpr quint8 cmdGetLockIdentity = 0x23;
constexpr quint8 cmdReadRecord = 0x6D;
constexpr quint8 cmdNextEvent = 0x7D;
constexpr quint8 cmdGetUsersLogEntry = 0x2C;
constexpr quint8 cmdKeyPresence = 0x06;
constexpr quint8 cmdReadKeyBlock = 0x04;
constexpr quint8 cmdWriteKeyBlock = 0x05;

constexpr quint8 selectorTimeChange = 0xFE;
constexpr quint8 selectorFirstEvent = 0x00;

constexpr quint8 recordMarker = 0x81;      // byte 0 of every record answer of the lock
constexpr quint8 kindRecordA = 0x43;       // byte 1: the answer holds a record
constexpr quint8 kindRecordB = 0xAC;       // byte 1: the answer holds a record
constexpr quint8 kindNoMoreRecords = 0x80; // byte 1: the log has no more records
constexpr quint8 kindStatus = 0x16;        // byte 1: byte 2 is a status

constexpr quint8 usersLogNotSupported = 0x8A; // users-log entry answer byte 2
constexpr quint8 validKeyType = 0x0C;         // key presence answer byte 2
constexpr int keyBlockSize = 32;
constexpr int answerCapacity = 256;

// How long a lock answer must be to hold every byte a step reads from it (its last position + 1).
constexpr int lockStatusAnswerLength = 8;     // bytes 3-7
constexpr int lockConfigAnswerLength = 67;    // bytes 3-66
constexpr int lockIdentityAnswerLength = 38;  // bytes 2-37
constexpr int timeChangeAnswerLength = 10;    // bytes 2-9
constexpr int eventAnswerLength = 12;         // bytes 0-11
constexpr int usersLogEntryAnswerLength = 10; // bytes 2-9

// The longest answer each request can have: anything as long as two of its shortest whole
// answers is two answers run together, never one.
constexpr int lockStatusAnswerMax = 2 * lockStatusAnswerLength - 1;
constexpr int lockConfigAnswerMax = 2 * lockConfigAnswerLength - 1;
constexpr int lockIdentityAnswerMax = answerCapacity; // two whole ones overflow the buffer
constexpr int recordAnswerMax = 2 * eventAnswerLength - 1;
} // namespace Frame

// CRC-8: initial value 0x15, bit-reversed polynomial 0x8C, no final inversion.
quint8 crc8(const quint8* data, qint64 length);

// True when the answer has at least 3 bytes and its last byte is the CRC-8 of the others.
bool answerCrcValid(const quint8* answer, qint64 length);

// Byte i of an answer of the given length, 0 beyond it.
inline quint8 answerByte(const quint8* answer, qint64 length, int i)
{
    return (i >= 0 && i < length) ? answer[i] : quint8(0);
}

// Copies answer bytes first .. first + count - 1 into dest; bytes the answer does not have are
// written as 0.
void copyAnswerBytes(quint8* dest, int count, const quint8* answer, qint64 length, int first);

// Keypad and lock (addressed frames).
int buildGetKeypadStatus(quint8* out, int capacity);
int buildGetLockStatus(quint8* out, int capacity);
int buildGetLockConfig(quint8* out, int capacity);
int buildGetLockIdentity(quint8* out, int capacity);
int buildReadRecord(quint8* out, int capacity, quint8 selector, quint8 index);
int buildNextEvent(quint8* out, int capacity);
int buildGetUsersLogEntry(quint8* out, int capacity, quint8 user);

// Dallas key programmer (length-first frames). The address is sent high byte first.
int buildKeyPresence(quint8* out, int capacity);
int buildReadKeyBlock(quint8* out, int capacity, quint16 address, quint8 count = 0x20);
// data holds count bytes (count is 32 in use); returns 0 when count + 6 does not fit a frame.
int buildWriteKeyBlock(quint8* out, int capacity, quint16 address, const quint8* data, int count);

// Classification of a lock answer to ReadRecord / NextEvent by its byte 1:
// 0 a record, 2 no more records, 3 a bad answer, or (kind 0x16) the status in byte 2.
// An answer too short to carry its kind or status classifies as 3.
int classifyLockAnswer(const quint8* answer, qint64 length);
