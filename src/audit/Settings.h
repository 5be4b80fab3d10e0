#pragma once

#include <QString>

#include <array>
#include <climits>

class QSettings;

// The settings file is never cached: every reader and writer opens it, handles its keys and
// closes it, so a value written by one part is seen by the next.

// Full path of "Settings.ini"; creates the "Quellmark" and "CorvatexAudit" folders when missing.
QString settingsFilePath();

// One key of Settings.ini. Integer keys carry their default and the range a usable value lies in
// (anything else, a damaged or hand-edited file, reads as the default); text and byte-array keys
// read as empty when missing.
struct IntSetting
{
    const char* name;
    int defaultValue;
    int low = INT_MIN;
    int high = INT_MAX;
    QString key() const { return QString::fromLatin1(name); }
};

struct TextSetting
{
    const char* name;
    QString key() const { return QString::fromLatin1(name); }
};

// Every key of the settings file, in one place.
namespace Setting {
// The Settings dialog: 0 day first, 1 month first; 0 24-hour, 1 12-hour; 0 full, 1 simple.
constexpr IntSetting dateFormat{"DateFormat", 0, 0, 1};
constexpr IntSetting hourFormat{"HourFormat", 0, 0, 1};
constexpr IntSetting auditType{"AuditType", 1, 0, 1};
// 0 Italian, 1 English, 2 Spanish (another value counts as English).
constexpr IntSetting language{"Language", 1};
// The main window, written when it closes (byte arrays of the toolkit).
constexpr TextSetting mainWindowGeometry{"mainWindowGeometry"};
constexpr TextSetting mainWindowState{"mainWindowState"};
// The interface chosen in the window's list, by name; the folder the file dialogs start in.
constexpr TextSetting interfaceName{"Interface"};
constexpr TextSetting lastFolder{"LastFolder"};
// The newest files opened or saved, newest first (a list).
constexpr TextSetting recentFiles{"RecentFiles"};
// The count typed last in the number-of-events dialog.
constexpr IntSetting eventCount{"EventCount", 500, 0, 9999};
// The eight daylight-saving list indexes, in the order they are restored and stored.
constexpr std::array<IntSetting, 8> dstLists{{{"From", 0},
                                              {"To", 0},
                                              {"FromDay", 0},
                                              {"ToDay", 0},
                                              {"FromMonth", 0},
                                              {"ToMonth", 0},
                                              {"AddSub", 0},
                                              {"Hours", 0}}};
// 1: every read waits out its whole window (devices that pause inside an answer).
constexpr IntSetting linkWaitFullWindow{"LinkWaitFullWindow", 0, 0, 1};
// The update server; the password lives in the keyring when there is one.
constexpr TextSetting updateHost{"UpdateHost"};
constexpr IntSetting updatePort{"UpdatePort", 21};
constexpr TextSetting updateUser{"UpdateUser"};
constexpr TextSetting updatePassword{"UpdatePassword"};
constexpr TextSetting updatePublicKeys{"UpdatePublicKeys"};
// 0 plain FTP, 1 TLS required on ftp:// (AUTH TLS), 2 ftps:// (TLS from the start, port 990 by
// default). A stored value outside these leaves the check unconfigured, never falls back to plain.
constexpr IntSetting updateTls{"UpdateTls", 0, 0, 2};
// A PEM file of the certificate authorities trusted instead of the system's (a company's server).
constexpr TextSetting updateCaFile{"UpdateCaFile"};
// Seconds to wait for a connection, an answer or the next byte before the check gives up.
constexpr IntSetting updateTimeout{"UpdateTimeout", 20, 1, 600};
// The archive: empty for archive.sqlite beside the settings, or a postgresql:// address.
constexpr TextSetting archiveUrl{"ArchiveUrl"};
// The count dialog's "Only new events (from the archive)": 1 on, 0 off.
constexpr IntSetting onlyNewEvents{"OnlyNewEvents", 1, 0, 1};
// The default business hours: openings outside them stand out as alarms do (1 on); the
// weekdays as bits (bit 0 Monday ... bit 6 Sunday); from and to in minutes after midnight.
constexpr IntSetting businessHoursEnabled{"BusinessHours", 0, 0, 1};
constexpr IntSetting businessHoursDays{"BusinessDays", 0x1F, 0, 0x7F};
constexpr IntSetting businessHoursFrom{"BusinessFrom", 8 * 60, 0, 24 * 60 - 1};
constexpr IntSetting businessHoursTo{"BusinessTo", 18 * 60, 0, 24 * 60 - 1};
} // namespace Setting

// An integer key of an open settings file: its default when missing, not a number, beyond an
// int or outside the key's range.
int readSetting(const QSettings& settings, const IntSetting& key);
QString readSetting(const QSettings& settings, const TextSetting& key);
void writeSetting(QSettings& settings, const IntSetting& key, int value);

// The same, opening the settings file for the one key.
int readSetting(const IntSetting& key);
void writeSetting(const IntSetting& key, int value);

// Any integer key by its name, as stored (tests look at the file through these).
int readSettingInt(const QString& key, int defaultValue);
void writeSettingInt(const QString& key, int value);

// The three display choices of the settings dialog.
struct DisplaySettings
{
    int dateFormat = Setting::dateFormat.defaultValue;
    int hourFormat = Setting::hourFormat.defaultValue;
    int auditType = Setting::auditType.defaultValue;

    static DisplaySettings read();
};
