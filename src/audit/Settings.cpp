#include "Settings.h"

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

int readSettingInt(const QString& key, int defaultValue)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

void writeSettingInt(const QString& key, int value)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

DisplaySettings DisplaySettings::read()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    // A value that is not a number counts as missing, as in readSettingInt.
    auto intValue = [&settings](const QString& key, int defaultValue) {
        bool ok = false;
        const int value = settings.value(key, defaultValue).toInt(&ok);
        return ok ? value : defaultValue;
    };
    DisplaySettings s;
    s.dateFormat = intValue(QStringLiteral("DateFormat"), 0);
    s.hourFormat = intValue(QStringLiteral("HourFormat"), 0);
    s.auditType = intValue(QStringLiteral("AuditType"), 1);
    return s;
}
