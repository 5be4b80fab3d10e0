#pragma once

#include <QString>

// The settings file is never cached: every reader and writer opens it, handles its keys and
// closes it, so a value written by one part is seen by the next.

// Full path of "Settings.ini"; creates the "Quellmark" and "CorvatexAudit" folders when missing.
QString settingsFilePath();

// Reads one integer key from the settings file; the default when the key is missing.
int readSettingInt(const QString& key, int defaultValue);
void writeSettingInt(const QString& key, int value);

// The three display choices of the settings dialog.
struct DisplaySettings
{
    int dateFormat = 0; // "DateFormat": 0 day first, 1 month first
    int hourFormat = 0; // "HourFormat": 0 24-hour, 1 12-hour
    int auditType = 1;  // "AuditType": 0 full, 1 simple

    static DisplaySettings read();
};
