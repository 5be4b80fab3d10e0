#pragma once

#include "audit/LockLayout.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <cstddef>

// The users log: one 8-byte record per user position of the lock, record u at offset 8 * u of
// the users-log buffer.
namespace UsersLog {

constexpr int entryCount = 104;
constexpr int recordSize = UsersLogLayout::recordSize;
constexpr int displayedRows = 64;

// Markers in record byte 0.
constexpr quint8 noLogMarker = 0x80;
constexpr quint8 setupMarker = 0x12;

// The lock's answer to an entry request: byte 0 is entryMarker, byte 1 entryEmptyKind when the
// user has no entry, byte 2 unsupportedStatus when the lock keeps no users log; an entry that
// exists is read from bytes 2 to 9.
constexpr quint8 entryMarker = 0x81;
constexpr quint8 entryEmptyKind = 0x80;
constexpr quint8 unsupportedStatus = 0x8A;
constexpr int entryAnswerLength = 10;

// The lock's identity answer carries one class character per user position from this byte on.
constexpr int classCharacterOffset = LockIdentityLayout::answerClassStart;
// An identity answer shorter than this does not carry every class character.
constexpr int identityAnswerMinLength = classCharacterOffset + entryCount;

// Class of a user position from its character in the identity answer; -1 for a character
// outside the class table.
int classFromCharacter(quint8 character);

// Classes of all 104 positions from the identity answer. Positions the answer did not reach, and
// characters outside the table, get no class (-1).
std::array<int, entryCount> classTable(const quint8* answer, qint64 length);

// Byte 0 of the record of a user without a log entry: installed at set-up for classes 2 and 3,
// otherwise no log.
quint8 emptyRecordMarker(int userClass);

// Entry answers start with 0x81 like the lock's record answers; anything else is garbled.
bool entryAnswerMarked(const quint8* answer, qint64 length);

// False when a marked entry answer ends before a byte that is read from it: its kind (byte 1),
// the unsupported status (byte 2) or, for an entry that exists, its bytes 2 to 9. Such an answer
// is a failed exchange, never stored. An unmarked answer counts as complete (it fails anyway).
bool entryAnswerComplete(const quint8* answer, qint64 length);

// True when the lock's answer to an entry request says it has no users log at all.
bool answerMeansUnsupported(const quint8* answer, qint64 length);

// Writes the 8-byte record of one user from the lock's answer to its entry request. Positions
// beyond the end of the answer read as 0.
void storeRecord(quint8* record, const quint8* answer, qint64 length, int userClass);

// Text of the "Installed by" column for one record.
QString installerName(const quint8* record);

// Text of the "User" column for a displayed record number.
QString userName(int recordNumber);

// The record numbers shown, in row order.
const std::array<int, displayedRows>& displayedRecords();

struct Row
{
    QString user;
    QString installedBy;
    QString date;
};

// Column headers: "User", "Installed by", "Date".
QStringList headers();

// Decodes the 64 displayed rows from a users-log buffer of bufferSize bytes; records the buffer
// does not hold read as zero.
QVector<Row> decode(const quint8* buffer, std::size_t bufferSize, int dateFormat, int hourFormat);

} // namespace UsersLog
