/*
 * Finds the shared settings file, then reads and writes its integer and text keys.
 * settingsFilePath builds the path and creates its folders. Every other function opens a fresh
 * IniSettings on that path, which writes back when destroyed, so the next call sees the value.
 * Integer reads go through storedInt, which returns the key's default for a value that is missing,
 * non-numeric or out of range.
 */
#include "audit/Settings.h"

#include "audit/IniSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString settingsFilePath()
{
    // The writable data location ends with the application name; the file lives one level up,
    // in folders of our own, so every program of the suite shares it.
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString appName = QCoreApplication::applicationName();
    // A location ".../Org/App" with application name "App" becomes ".../Org/", and the file ends
    // up at ".../Org/Quellmark/CorvatexAudit/Settings.ini".
    if (!appName.isEmpty() && path.endsWith(appName))
        path.chop(appName.size());
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("Quellmark");
    QDir().mkpath(path);
    path += QStringLiteral("/CorvatexAudit");
    QDir().mkpath(path);
    return path + QStringLiteral("/Settings.ini");
}

namespace {
// Read as text: QVariant::toInt would wrap a value beyond an int (4294967297 reads as 1).
int storedInt(const QSettings& settings, const QString& key, int defaultValue, qlonglong low,
              qlonglong high)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return defaultValue;
    bool ok = false;
    const qlonglong value = stored.toString().trimmed().toLongLong(&ok);
    // A stored " 7 " trims to 7, but against DateFormat's range of 0 to 1 it reads as the default
    // 0.
    return ok && value >= low && value <= high ? int(value) : defaultValue;
}
} // namespace

int readSetting(const QSettings& settings, const IntSetting& key)
{
    return storedInt(settings, key.key(), key.defaultValue, key.low, key.high);
}

QString readSetting(const QSettings& settings, const TextSetting& key)
{
    return settings.value(key.key()).toString();
}

void writeSetting(QSettings& settings, const IntSetting& key, int value)
{
    // Stores the value as given; the key's range only applies when the value is read back.
    settings.setValue(key.key(), value);
}

int readSetting(const IntSetting& key)
{
    const IniSettings settings(settingsFilePath());
    return readSetting(settings, key);
}

void writeSetting(const IntSetting& key, int value)
{
    IniSettings settings(settingsFilePath());
    writeSetting(settings, key, value);
}

int readSettingInt(const QString& key, int defaultValue)
{
    const IniSettings settings(settingsFilePath());
    // Allows the full int range, so only a missing, non-numeric or too large value gives the
    // default.
    return storedInt(settings, key, defaultValue, INT_MIN, INT_MAX);
}

void writeSettingInt(const QString& key, int value)
{
    IniSettings settings(settingsFilePath());
    settings.setValue(key, value);
}

DisplaySettings DisplaySettings::read()
{
    const IniSettings settings(settingsFilePath());
    DisplaySettings s;
    s.dateFormat = readSetting(settings, Setting::dateFormat);
    s.hourFormat = readSetting(settings, Setting::hourFormat);
    s.auditType = readSetting(settings, Setting::auditType);
    return s;
}
