/*
 * Turns the raw blocks kept in an AuditStore into LockInfo fields, then into display texts.
 * decodeLockInfo marks the info decoded and fills it from the configuration, status, identity and
 * keypad blocks. It hands the 64 configuration bytes to decodeLockUsers and
 * decodeLockConfiguration, and reads the identity bytes through serialLineBreak and identityText.
 * informationPanelFields and usersTableRows read the result; before decoding, the panel shows only
 * its two download dates and the users table stays empty. Panel captions and values are paired by
 * index, so the label table and the values array must keep the same order.
 */
#include "audit/LockInfoDecoding.h"

#include "audit/AuditTime.h"
#include "audit/LockLayout.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>

namespace {

QString twoDigits(int n)
{
    // Pads to at least two digits: 7 gives "07" and 12 gives "12"; a value of 100 or more keeps
    // all its digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool bit(quint8 byte, int index)
{
    return (byte >> index) & 1;
}

// Splits one user nibble: 0x6 (binary 0110) gives opening mode 2, "Code and Dallas key", and
// status 1, "Installed".
void setUser(LockInfo& info, int user, quint8 nibble)
{
    info.openingMode[std::size_t(user)] = nibble & 0x03;
    info.userStatus[std::size_t(user)] = (nibble >> 2) & 0x03;
}

// The status block holds time delay and open window as two BCD digits (the key image carries
// the same values already binary), so 0x12 reads 12. The older "5v/8 + v%16" formula only
// agreed with this for a low digit of 0 or 1 and showed 13 for 12 minutes.
quint8 fromBcd(quint8 v)
{
    return quint8((v >> 4) * 10 + (v & 0x0F));
}

// Identity text: UTF-8, cut at the first NUL so an empty (zero) block gives empty texts.
QString identityText(const quint8* bytes, int size)
{
    // Stops at the first zero byte or after size bytes, whichever comes first, so a text that
    // fills its whole span needs no terminator.
    int length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
}

QString yesNo(bool value)
{
    return value ? trMain(QT_TRANSLATE_NOOP("MainWindow", "Yes"))
                 : trMain(QT_TRANSLATE_NOOP("MainWindow", "No"));
}

// "1 month", "6 months": the unit is translated, the number never is.
QString countText(int n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular; 0 takes the plural, so a caller that wants a word for 0
    // tests for it first, as monthsText does.
    if (n == 1)
        return QStringLiteral("1 ") + trMain(one);
    return QStringLiteral("%1 %2").arg(n).arg(trMain(many));
}

QString monthsText(int months)
{
    if (months == 0)
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "No"));
    return countText(months, QT_TRANSLATE_NOOP("MainWindow", "month"),
                     QT_TRANSLATE_NOOP("MainWindow", "months"));
}

QString statusText(quint8 status)
{
    // The status is two bits wide, so 0 is the only value left without a text; usersTableRows
    // leaves such users out.
    switch (status) {
    case 1:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Installed"));
    case 2:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Disabled"));
    case 3:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Deleted"));
    default:
        return QString();
    }
}

QString openingModeText(quint8 mode)
{
    switch (mode) {
    case 1:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Code only"));
    case 2:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Code and Dallas key"));
    case 3:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Dallas key only"));
    default:
        return QString();
    }
}

QStringList userRow(const LockInfo& info, const QString& name, int user)
{
    return {name, statusText(info.userStatus[std::size_t(user)]),
            openingModeText(info.openingMode[std::size_t(user)])};
}

} // namespace

void decodeLockUsers(LockInfo& info, const quint8* config)
{
    namespace L = LockConfigLayout;
    // Clearing first leaves every user number the block does not cover, such as 0 and 63 to 79, at
    // status 0, so a repeated decode keeps no users from an earlier block.
    info.openingMode.fill(0);
    info.userStatus.fill(0);
    // User 1 sits alone in the high nibble of byte 0; the low nibble of that byte is not read.
    setUser(info, 1, config[L::user1Byte] >> 4);
    // Byte k holds users 2k and 2k+1, so bytes 1 to 29 cover users 2 to 59: byte 29 gives 58 in
    // its low nibble and 59 in its high one.
    for (int k = L::firstUserPairByte; k <= L::lastUserPairByte; ++k) {
        setUser(info, 2 * k, config[k] & 0x0F);
        setUser(info, 2 * k + 1, config[k] >> 4);
    }
    setUser(info, 60, config[L::managersByte] & 0x0F);
    setUser(info, 61, config[L::managersByte] >> 4);
    setUser(info, 62, config[L::manager3Byte] & 0x0F);
    setUser(info, 80, config[L::mastersByte] & 0x0F);
    setUser(info, 81, config[L::mastersByte] >> 4);
}

void decodeLockConfiguration(LockInfo& info, const quint8* config)
{
    namespace L = LockConfigLayout;
    // ERC is on when either two-bit channel reads exactly 1: 0x04 sets it through bits 2-3, while
    // 0x0C gives 3 there and leaves it off unless bits 6-7 hold 1.
    info.erc = ((config[L::erc] >> 2) & 0x03) == 1 || ((config[L::erc] >> 6) & 0x03) == 1;
    info.standardUsersDual = bit(config[L::dualModes], 2);
    info.overrideUsersDual = bit(config[L::dualModes], 3);
    const quint8 options = config[L::options];
    info.inputRemoteOverride = bit(options, L::optionRemoteOverride);
    info.outputBoltSwitch = bit(options, L::optionBoltSwitch);
    // Three options are stored inverted (a set bit means manual closing, buzzer on, month first),
    // so their fields take the negation.
    info.automaticClosing = !bit(options, L::optionManualClosing);
    info.buzzerMuted = !bit(options, L::optionBuzzerOn);
    info.dateFormatDayFirst = !bit(options, L::optionMonthFirst);
    info.managerManagement = bit(options, L::optionManagerManagement);
    // A stored 2 gives (10 + 5) * 2 = 30; the result is cast to a byte.
    info.firstOverrideUser = quint8((5 * config[L::firstOverride] + 5) * 2);
    info.codeExpirationMonths = config[L::codeMonths] & 0x0F;
    info.codeDisablingMonths = config[L::codeMonths] >> 4;
    // Under manual closing, closingTimeSeconds keeps its previous value; the panel shows "Manual"
    // then and does not read it. A stored 15 gives 30 seconds.
    if (info.automaticClosing)
        info.closingTimeSeconds = quint8(2 * config[L::closingTime]);
    info.boltOpenAlarmMinutes = config[L::boltOpenAlarm];
    info.activeConfiguration = config[L::activeConfiguration];
}

namespace {
using LockIdentityLayout::serialSpan;
using LockIdentityLayout::serialStart;

// Offset of the CR LF after the serial from serialStart; -1 without one in the first 11 bytes,
// so the serial is all 11.
int serialLineBreak(const quint8* identity)
{
    // Checks start offsets 0 to 9, so the LF of a pair still lies inside the 11 bytes; a serial
    // "12345" followed by CR LF returns 5.
    for (int i = 0; i + 1 < serialSpan; ++i) {
        if (identity[serialStart + i] == 0x0D && identity[serialStart + i + 1] == 0x0A)
            return i;
    }
    return -1;
}
} // namespace

QString lockSerialNumber(const quint8* identity)
{
    const int n = serialLineBreak(identity);
    return identityText(identity + serialStart, n < 0 ? serialSpan : n);
}

QString lockName(const quint8* identity)
{
    namespace I = LockIdentityLayout;
    // The name begins right after the CR LF: for the serial "12345" that is 6 + 5 + 2 = 13.
    const int name = serialStart + serialLineBreak(identity) + I::lineBreakLength;
    return identityText(identity + name, I::nameLength);
}

int lockFirmwareNumber(const quint8* identity)
{
    namespace L = LockIdentityLayout;
    const QString text = QString::fromUtf8(
        reinterpret_cast<const char*>(identity) + L::firmwareTextStart, L::firmwareTextLength);
    const int crlf = text.indexOf(QStringLiteral("\r\n"));
    // The version starts lineBreakToVersion characters past the first CR LF of the text, skipping
    // the CR LF, the name and two unused bytes; removing the dots turns "1.05" into "105".
    QString version = text.mid(crlf + L::lineBreakToVersion, L::versionLength);
    version.remove(QLatin1Char('.'));
    bool ok = false;
    // Base 10 is forced, so "0105" still reads 105; any other character makes ok false and the
    // result 0.
    const int value = version.toInt(&ok, 10);
    return ok ? value : 0;
}

void decodeLockInfo(AuditStore& store)
{
    LockInfo& info = store.lockInfo;
    // informationPanelFields and usersTableRows test this flag before showing any decoded value.
    info.decoded = true;
    decodeLockUsers(info, store.lockConfigBlock.data());
    decodeLockConfiguration(info, store.lockConfigBlock.data());

    namespace S = LockStatusLayout;
    const auto& status = store.lockStatusBlock;
    // Both minute values are BCD in the status block: 0x30 reads 30 minutes, not 48.
    info.timeDelay = fromBcd(status[S::timeDelay]);
    info.openWindow = fromBcd(status[S::openWindow]);
    info.overrideUsers = bit(status[S::flags], S::flagOverrideUsers);
    // A clear setup bit means pre-setup, so a setup byte of 0 makes the panel show "Pre-Setup"
    // instead of the active configuration.
    info.preSetup = !bit(status[S::setup], S::setupDone);

    namespace I = LockIdentityLayout;
    const quint8* identity = store.lockIdentityBlock.data();
    // Recomputed here because the version offset counts from the name's start, which lockName does
    // not return.
    const int n = serialLineBreak(identity);
    const int name = serialStart + n + I::lineBreakLength;
    info.serialNumber = lockSerialNumber(identity);
    info.lockName = lockName(identity);
    info.lockVersion = identityText(identity + name + I::nameToVersion, I::versionLength);

    // Bytes 3 and 4 of the keypad block become the major number and the zero-padded minor one: 3
    // and 5 give "3.05".
    info.keypadVersion = QStringLiteral("%1.%2")
                             .arg(store.keypadInfoBlock[3])
                             .arg(store.keypadInfoBlock[4], 2, 10, QLatin1Char('0'));
}

const std::array<PanelLabel, panelLabelCount>& informationPanelLabels()
{
    // Built on first use. Its index order is the order of the values array in
    // informationPanelFields, and each caption is marked for translation in the "MainWindow"
    // context that trMain uses.
    static const std::array<PanelLabel, panelLabelCount> labels{{
        {"labelLockName", QT_TRANSLATE_NOOP("MainWindow", "Lock name:")},
        {"labelLockSN", QT_TRANSLATE_NOOP("MainWindow", "Serial number:")},
        {"labelLockVersion", QT_TRANSLATE_NOOP("MainWindow", "Lock version:")},
        {"labelKeypadVersion", QT_TRANSLATE_NOOP("MainWindow", "Keypad version:")},
        {"labelActiveConfiguration", QT_TRANSLATE_NOOP("MainWindow", "Active configuration:")},
        {"labelTD", QT_TRANSLATE_NOOP("MainWindow", "Time delay:")},
        {"labelOW", QT_TRANSLATE_NOOP("MainWindow", "Open window:")},
        {"labelUsersDual", QT_TRANSLATE_NOOP("MainWindow", "Standard users in dual mode:")},
        {"labelOvrDual", QT_TRANSLATE_NOOP("MainWindow", "Override users in dual mode:")},
        {"labelOvrUsers", QT_TRANSLATE_NOOP("MainWindow", "Override users:")},
        {"labelFirstOvr", QT_TRANSLATE_NOOP("MainWindow", "First override user:")},
        {"labelCodeExpiration", QT_TRANSLATE_NOOP("MainWindow", "Code expiration:")},
        {"labelCodeDisabling", QT_TRANSLATE_NOOP("MainWindow", "Code disabling:")},
        {"labelClosingTime", QT_TRANSLATE_NOOP("MainWindow", "Closing time:")},
        {"labelBoltOpenAlarm", QT_TRANSLATE_NOOP("MainWindow", "Bolt open alarm:")},
        {"labelInputConfiguration", QT_TRANSLATE_NOOP("MainWindow", "Input configuration:")},
        {"labelOutputConfiguration", QT_TRANSLATE_NOOP("MainWindow", "Output configuration:")},
        {"labelBuzzerMuted", QT_TRANSLATE_NOOP("MainWindow", "Buzzer muted:")},
        {"labelDateFormat", QT_TRANSLATE_NOOP("MainWindow", "Date format:")},
        {"labelSilentAlarm", QT_TRANSLATE_NOOP("MainWindow", "Silent alarm:")},
        {"labelErc", QT_TRANSLATE_NOOP("MainWindow", "ERC:")},
        {"labelManagerManagement", QT_TRANSLATE_NOOP("MainWindow", "Manager management:")},
        {"labelDlDate", QT_TRANSLATE_NOOP("MainWindow", "Keypad date/time at audit download:")},
        {"labelDlDate2", QT_TRANSLATE_NOOP("MainWindow", "PC date/time at audit download:")},
    }};
    return labels;
}

QString panelCaption(const PanelLabel& label)
{
    return trMain(label.caption);
}

QVector<PanelField> informationPanelFields(const AuditStore& store, int dateFormat, int hourFormat)
{
    const LockInfo& info = store.lockInfo;

    QString closingTime;
    if (!info.automaticClosing)
        closingTime = trMain(QT_TRANSLATE_NOOP("MainWindow", "Manual"));
    else
        closingTime = countText(info.closingTimeSeconds, QT_TRANSLATE_NOOP("MainWindow", "second"),
                                QT_TRANSLATE_NOOP("MainWindow", "seconds"));
    const QString boltOpenAlarm =
        info.boltOpenAlarmMinutes == 0
            ? trMain(QT_TRANSLATE_NOOP("MainWindow", "No"))
            : countText(info.boltOpenAlarmMinutes, QT_TRANSLATE_NOOP("MainWindow", "minute"),
                        QT_TRANSLATE_NOOP("MainWindow", "minutes"));

    // With no lock event (a key holding keypad events only) there is no keypad time to show.
    QString keypadDate;
    // Taken from the first stored lock event; an empty event list leaves this text empty.
    if (!store.lockEvents.isEmpty())
        keypadDate = formatDateTimeAlways(dateTimeFromAuditTime(store.lockEvents.first().time),
                                          dateFormat, hourFormat);
    const QString pcDate = store.auditFromLock
                               ? formatDateTimeAlways(info.downloadPcTime, dateFormat, hourFormat)
                               : trMain(QT_TRANSLATE_NOOP("MainWindow", "Not available"));

    // Entry i must describe label i of informationPanelLabels; adding a label means adding its
    // value at the same position here.
    const QString values[panelLabelCount] = {
        info.lockName,
        info.serialNumber,
        info.lockVersion,
        info.keypadVersion,
        info.preSetup ? trMain(QT_TRANSLATE_NOOP("MainWindow", "Pre-Setup"))
                      : twoDigits(info.activeConfiguration),
        twoDigits(info.timeDelay),
        twoDigits(info.openWindow),
        yesNo(info.standardUsersDual),
        yesNo(info.overrideUsersDual),
        yesNo(info.overrideUsers),
        twoDigits(info.firstOverrideUser),
        monthsText(info.codeExpirationMonths),
        monthsText(info.codeDisablingMonths),
        closingTime,
        boltOpenAlarm,
        info.inputRemoteOverride ? trMain(QT_TRANSLATE_NOOP("MainWindow", "Remote override"))
                                 : trMain(QT_TRANSLATE_NOOP("MainWindow", "Remote block")),
        info.outputBoltSwitch ? trMain(QT_TRANSLATE_NOOP("MainWindow", "Bolt switch output"))
                              : trMain(QT_TRANSLATE_NOOP("MainWindow", "Silent alarm")),
        yesNo(info.buzzerMuted),
        info.dateFormatDayFirst ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"),
        yesNo(info.silentAlarm),
        yesNo(info.erc),
        yesNo(info.managerManagement),
        keypadDate,
        pcDate,
    };
    QVector<PanelField> fields;
    fields.reserve(panelLabelCount);
    for (int i = 0; i < panelLabelCount; ++i) {
        const PanelLabel& label = informationPanelLabels()[std::size_t(i)];
        // Without lock information only the two dates have something to say.
        const bool shown = info.decoded || i >= panelLabelCount - 2;
        fields.append({QString::fromLatin1(label.objectName), panelCaption(label),
                       shown ? values[i] : QString()});
    }
    return fields;
}

QVector<QStringList> usersTableRows(const LockInfo& info)
{
    QVector<QStringList> rows;
    // Undecoded info gives no rows at all, not even the master.
    if (!info.decoded)
        return rows;
    // The master, user 80, is listed whatever its status; the other special users and users 1 to
    // 59 appear only with a non-zero status.
    rows.append(userRow(info, trMain(QT_TRANSLATE_NOOP("MainWindow", "Master")), 80));
    const struct
    {
        int user;
        const char* name;
    } special[] = {
        {81, QT_TRANSLATE_NOOP("MainWindow", "Master 2")},
        {60, QT_TRANSLATE_NOOP("MainWindow", "Manager")},
        {61, QT_TRANSLATE_NOOP("MainWindow", "Manager 2")},
        {62, QT_TRANSLATE_NOOP("MainWindow", "Manager 3")},
    };
    for (const auto& s : special) {
        if (info.userStatus[std::size_t(s.user)] != 0)
            rows.append(userRow(info, trMain(s.name), s.user));
    }
    const QString userWord = trMain(QT_TRANSLATE_NOOP("MainWindow", "User"));
    // Numbered users follow the special ones in ascending order, named "User 01" to "User 59".
    for (int n = 1; n <= 59; ++n) {
        if (info.userStatus[std::size_t(n)] != 0)
            rows.append(userRow(info, QStringLiteral("%1 %2").arg(userWord, twoDigits(n)), n));
    }
    return rows;
}
