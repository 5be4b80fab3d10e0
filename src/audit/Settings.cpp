#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

QString settingsFilePath()
{
    // The writable data location ends with the application name; the file lives one level up,
    // in folders of our own, so every program of the suite shares it.
    QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString appName = QCoreApplication::applicationName();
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
// A stored integer; the default when it is missing, not a number or beyond an int, which
// QVariant::toInt would wrap (4294967297 reads as 1 there).
int storedInt(const QSettings& settings, const QString& key, int defaultValue)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return defaultValue;
    bool ok = false;
    const qlonglong value = stored.toString().trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

int inRange(int value, int low, int high, int defaultValue)
{
    return value >= low && value <= high ? value : defaultValue;
}
} // namespace

int readSettingInt(const QString& key, int defaultValue)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return storedInt(settings, key, defaultValue);
}

void writeSettingInt(const QString& key, int value)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

DisplaySettings DisplaySettings::read()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    // Each setting is 0 or 1; anything else (a crafted or damaged file) is the default.
    DisplaySettings s;
    s.dateFormat = inRange(storedInt(settings, QStringLiteral("DateFormat"), 0), 0, 1, 0);
    s.hourFormat = inRange(storedInt(settings, QStringLiteral("HourFormat"), 0), 0, 1, 0);
    s.auditType = inRange(storedInt(settings, QStringLiteral("AuditType"), 1), 0, 1, 1);
    return s;
}
