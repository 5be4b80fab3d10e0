#pragma once

#include <QtGlobal>

// Byte positions of the blocks the lock hands out. The decoders and the simulator both read and
// write them through these tables, so a position is changed in one place.

// The 64-byte configuration block.
namespace LockConfigLayout {
constexpr int size = 64;
// User nibbles: low two bits the opening mode, next two the status.
constexpr int user1Byte = 0;         // high nibble: user 1
constexpr int firstUserPairByte = 1; // bytes 1-29: users 2k (low) and 2k+1 (high)
constexpr int lastUserPairByte = 29;
constexpr int managersByte = 30;  // low: user 60, high: user 61
constexpr int manager3Byte = 31;  // low: user 62
constexpr int mastersByte = 40;   // low: user 80, high: user 81
constexpr int erc = 49;           // bits 2-3 and 6-7: the two ERC channels, 1 = on
constexpr int dualModes = 52;     // bit 2: standard users dual, bit 3: override users dual
constexpr int options = 56;       // the option bits below
constexpr int firstOverride = 58; // first override user = (5 v + 5) * 2
constexpr int codeMonths = 59;    // low: code expiration, high: code disabling (months)
constexpr int closingTime = 61;   // automatic closing time in 2-second steps
constexpr int boltOpenAlarm = 62; // minutes, 0 = no alarm
constexpr int activeConfiguration = 63;

// Bits of the options byte.
constexpr int optionRemoteOverride = 0; // input: remote override (else remote block)
constexpr int optionBoltSwitch = 1;     // output: bolt switch (else silent alarm)
constexpr int optionManualClosing = 2;  // set: manual closing
constexpr int optionBuzzerOn = 4;       // clear: buzzer muted
constexpr int optionMonthFirst = 5;     // clear: dd/mm/yyyy
constexpr int optionManagerManagement = 7;
} // namespace LockConfigLayout

// The 5-byte status block.
namespace LockStatusLayout {
constexpr int size = 5;
constexpr int timeDelay = 0;  // minutes, two BCD digits
constexpr int openWindow = 1; // minutes, two BCD digits
constexpr int flags = 2;      // bit 0: override users
constexpr int setup = 3;      // bit 2 clear: pre-setup
constexpr int flagOverrideUsers = 0;
constexpr int setupDone = 2;
} // namespace LockStatusLayout

// The 36-byte identity block: model text, serial, CR LF, name, 2 bytes, version, padding.
namespace LockIdentityLayout {
constexpr int size = 36;
constexpr int modelLength = 6; // bytes 0-5
constexpr int serialStart = 6; // serial up to the CR LF
constexpr int serialSpan = 11; // no CR LF in these bytes: all 11 are the serial
constexpr int lineBreakLength = 2;
constexpr int nameLength = 6;    // right after the CR LF
constexpr int nameToVersion = 8; // the name and 2 unused bytes
constexpr int versionLength = 4; // "1.05"
// The firmware number is read from a text starting here, 10 bytes after its first CR LF.
constexpr int firmwareTextStart = 3;
constexpr int firmwareTextLength = 33;
constexpr int lineBreakToVersion = lineBreakLength + nameToVersion;

// The lock's identity answer: 0x81, length, the block, filler, one class character per user.
constexpr int answerBlockStart = 2;
constexpr int answerClassStart = 55;
constexpr int answerLengthByte = 160;
} // namespace LockIdentityLayout

// One 8-byte users-log record as stored, and the lock's answer it is taken from.
namespace UsersLogLayout {
constexpr int marker = 0;    // UsersLog::noLogMarker, setupMarker or the lock's own
constexpr int installer = 1; // user number of the installer
constexpr int day = 2;       // 0: no date
constexpr int month = 3;
constexpr int year = 4; // since 2000
constexpr int hour = 5;
constexpr int minute = 6;
constexpr int second = 7;
constexpr int recordSize = 8;

// Positions of the same fields in the lock's entry answer (bytes 2-9).
constexpr int answerYear = 2;
constexpr int answerMonth = 3;
constexpr int answerDay = 4;
constexpr int answerHour = 5;
constexpr int answerMinute = 6;
constexpr int answerSecond = 7;
constexpr int answerMarker = 8;
constexpr int answerInstaller = 9;
constexpr int answerFirstField = answerYear;
} // namespace UsersLogLayout
