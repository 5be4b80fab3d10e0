/*
 * Turns the lock's users-log answers into 8-byte records, and those records into table rows. While
 * reading, classTable gives each user position a class from the identity answer. entryAnswerMarked
 * and entryAnswerComplete check each entry answer, and storeRecord copies its bytes, or writes a
 * class-chosen marker when the user has no entry. decode then reads the 64 displayed records from
 * the buffer in displayedRecords' order and names the user, installer and date of each row.
 */
#include "audit/UsersLog.h"

#include "audit/AuditTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace UsersLog {

namespace {

const char* const textNoLog = QT_TRANSLATE_NOOP("UsersLogDialog", "No log");
const char* const textManager = QT_TRANSLATE_NOOP("UsersLogDialog", "Manager");
const char* const textManager2 = QT_TRANSLATE_NOOP("UsersLogDialog", "Manager 02");
const char* const textManager3 = QT_TRANSLATE_NOOP("UsersLogDialog", "Manager 03");
const char* const textMaster = QT_TRANSLATE_NOOP("UsersLogDialog", "Master");
const char* const textMaster2 = QT_TRANSLATE_NOOP("UsersLogDialog", "Master 02");
const char* const textErc1 = QT_TRANSLATE_NOOP("UsersLogDialog", "ERC 1 user");
const char* const textErc2 = QT_TRANSLATE_NOOP("UsersLogDialog", "ERC 2 user");
const char* const textUser = QT_TRANSLATE_NOOP("UsersLogDialog", "User %1");
const char* const textHeaderUser = QT_TRANSLATE_NOOP("UsersLogDialog", "User");
const char* const textHeaderInstalledBy = QT_TRANSLATE_NOOP("UsersLogDialog", "Installed by");
const char* const textHeaderDate = QT_TRANSLATE_NOOP("UsersLogDialog", "Date");

QString tr(const char* text)
{
    return QCoreApplication::translate("UsersLogDialog", text);
}

// Pads the number to two digits, so 7 gives "User 07".
QString numberedUser(int number)
{
    return tr(textUser).arg(number, 2, 10, QLatin1Char('0'));
}

// A null answer, or a position outside the answer, reads as 0, so a short answer is never read
// past its length.
quint8 byteAt(const quint8* answer, qint64 length, qint64 position)
{
    return (answer && position >= 0 && position < length) ? answer[position] : 0;
}

} // namespace

int classFromCharacter(quint8 character)
{
    switch (character) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '8':
    case '9':
    case 'A':
    case 'B':
        return 0;
    case 'C':
    case 'D':
    case 'E':
    case 'F':
        return 1;
    case '5':
    case '7':
        return 2;
    case '4':
    case '6':
        return 3;
    default:
        return -1;
    }
}

std::array<int, entryCount> classTable(const quint8* answer, qint64 length)
{
    std::array<int, entryCount> classes{};
    for (int u = 0; u < entryCount; ++u) {
        const qint64 position = classCharacterOffset + u;
        // Position u reads the character at classCharacterOffset + u; a null or too-short answer
        // leaves the remaining positions at -1.
        classes[std::size_t(u)] =
            (answer && position < length) ? classFromCharacter(answer[position]) : -1;
    }
    return classes;
}

quint8 emptyRecordMarker(int userClass)
{
    return (userClass == 2 || userClass == 3) ? setupMarker : noLogMarker;
}

bool entryAnswerMarked(const quint8* answer, qint64 length)
{
    return byteAt(answer, length, 0) == entryMarker;
}

bool entryAnswerComplete(const quint8* answer, qint64 length)
{
    if (!entryAnswerMarked(answer, length))
        return true;
    if (length < 3)
        return false; // neither the kind nor the unsupported status can be told
    // An empty entry or an unsupported status needs only the first three bytes; an existing entry
    // needs all entryAnswerLength bytes.
    if (answer[1] == entryEmptyKind || answer[2] == unsupportedStatus)
        return true;
    return length >= entryAnswerLength;
}

bool answerMeansUnsupported(const quint8* answer, qint64 length)
{
    return length > 2 && answer && answer[2] == unsupportedStatus;
}

void storeRecord(quint8* record, const quint8* answer, qint64 length, int userClass)
{
    // A user without an entry gets a zeroed record whose marker depends on the class. Its day byte
    // stays 0, so decode shows no date.
    if (byteAt(answer, length, 1) == entryEmptyKind) {
        std::memset(record, 0, recordSize);
        record[UsersLogLayout::marker] = emptyRecordMarker(userClass);
        return;
    }
    namespace L = UsersLogLayout;
    record[L::marker] = byteAt(answer, length, L::answerMarker);
    record[L::installer] = byteAt(answer, length, L::answerInstaller);
    record[L::day] = byteAt(answer, length, L::answerDay);
    record[L::month] = byteAt(answer, length, L::answerMonth);
    record[L::year] = byteAt(answer, length, L::answerYear);
    record[L::hour] = byteAt(answer, length, L::answerHour);
    record[L::minute] = byteAt(answer, length, L::answerMinute);
    record[L::second] = byteAt(answer, length, L::answerSecond);
}

QString installerName(const quint8* record)
{
    // The no-log and set-up markers decide the text before the installer byte is looked at.
    if (record[UsersLogLayout::marker] == noLogMarker)
        return tr(textNoLog);
    if (record[UsersLogLayout::marker] == setupMarker)
        return QStringLiteral("Corvatex Setup");
    const int installer = record[UsersLogLayout::installer];
    // Installer numbers with no text here, such as 0 or 82 to 97, give an empty cell.
    if (installer == 98)
        return tr(textErc1);
    if (installer == 99)
        return tr(textErc2);
    // Users 1 to 59 and 63 to 79, the managers 60 to 62 and the masters 80 and 81 name
    // themselves as in the user column.
    if (installer >= 1 && installer <= 81)
        return userName(installer);
    return QString();
}

QString userName(int recordNumber)
{
    switch (recordNumber) {
    case 60:
        return tr(textManager);
    case 61:
        return tr(textManager2);
    case 62:
        return tr(textManager3);
    case 80:
        return tr(textMaster);
    case 81:
        return tr(textMaster2);
    default:
        return numberedUser(recordNumber);
    }
}

const std::array<int, displayedRows>& displayedRecords()
{
    // Built once on first use: the three managers and two masters come first, then users 1 to 59,
    // giving 5 + 59 = 64 entries, which matches displayedRows.
    static const std::array<int, displayedRows> records = [] {
        std::array<int, displayedRows> r{};
        r[0] = 60;
        r[1] = 61;
        r[2] = 62;
        r[3] = 80;
        r[4] = 81;
        for (int i = 0; i < 59; ++i)
            r[std::size_t(5 + i)] = 1 + i;
        return r;
    }();
    return records;
}

QStringList headers()
{
    return {tr(textHeaderUser), tr(textHeaderInstalledBy), tr(textHeaderDate)};
}

QVector<Row> decode(const quint8* buffer, std::size_t bufferSize, int dateFormat, int hourFormat)
{
    QVector<Row> rows;
    rows.reserve(displayedRows);
    for (const int number : displayedRecords()) {
        quint8 record[recordSize] = {};
        // Record n starts at n * recordSize. A record past bufferSize, or any record of a null
        // buffer, stays all zero, giving an empty installer cell and no date.
        const std::size_t offset = std::size_t(number) * recordSize;
        if (buffer && offset + recordSize <= bufferSize)
            std::memcpy(record, buffer + offset, recordSize);

        Row row;
        row.user = userName(number);
        row.installedBy = installerName(record);
        namespace L = UsersLogLayout;
        // A day byte of 0 means the record has no date. Years count from 2000, so a year byte of
        // 24 gives 2024.
        if (record[L::day] != 0) {
            // QDate and QTime reject impossible values such as month 13 or hour 25, and such a
            // record shows no date.
            const QDate date(2000 + record[L::year], record[L::month], record[L::day]);
            const QTime time(record[L::hour], record[L::minute], record[L::second]);
            // UTC: a wall-clock time that falls into a local daylight-saving gap still shows.
            if (date.isValid() && time.isValid())
                row.date =
                    formatDateTimeAlways(QDateTime(date, time, Qt::UTC), dateFormat, hourFormat);
        }
        rows.append(row);
    }
    return rows;
}

} // namespace UsersLog
