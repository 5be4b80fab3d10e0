/*
 * Turns an event into the translated words that mark it as standing out, and keeps the default
 * business hours in the settings file. standOutText checks the code's alarm kind first and only
 * then an opening outside the given hours, so an alarm opening outside hours shows the alarm text
 * alone. The read and write functions use the same four settings, each through its own IniSettings
 * on settingsFilePath().
 */
#include "audit/AlarmTexts.h"

#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QCoreApplication>
#include <QSettings>

QString alarmKindText(AlarmKind kind)
{
    const char* text = nullptr;
    switch (kind) {
    case AlarmKind::None:
        return QString();
    case AlarmKind::Duress:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: duress opening");
        break;
    case AlarmKind::WrongCode:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: wrong codes");
        break;
    case AlarmKind::Refused:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: refused user");
        break;
    case AlarmKind::RemoteBlock:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: remote block");
        break;
    case AlarmKind::Tamper:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: tampering");
        break;
    case AlarmKind::LowBattery:
        text = QT_TRANSLATE_NOOP("MainWindow", "Alarm: low battery");
        break;
    }
    // QT_TRANSLATE_NOOP only marks each text for the translation tools; the lookup happens here in
    // the same "MainWindow" context, so each marked text and this call must keep one context.
    return QCoreApplication::translate("MainWindow", text);
}

QString standOutText(int code, qint64 auditTime, const BusinessHours& hours)
{
    const AlarmKind kind = alarmKind(code);
    if (kind != AlarmKind::None)
        return alarmKindText(kind);
    if (isOpening(code) && hours.isOutside(auditTime))
        return QCoreApplication::translate("MainWindow", "Opening outside business hours");
    return QString();
}

BusinessHours readDefaultBusinessHours()
{
    const IniSettings settings(settingsFilePath());
    BusinessHours hours;
    // Any non-zero value counts as enabled, and weekdays keeps only the low eight bits of its
    // setting.
    hours.enabled = readSetting(settings, Setting::businessHoursEnabled) != 0;
    hours.weekdays = quint8(readSetting(settings, Setting::businessHoursDays));
    hours.startMinute = readSetting(settings, Setting::businessHoursFrom);
    hours.endMinute = readSetting(settings, Setting::businessHoursTo);
    return hours;
}

void writeDefaultBusinessHours(const BusinessHours& hours)
{
    IniSettings settings(settingsFilePath());
    writeSetting(settings, Setting::businessHoursEnabled, hours.enabled ? 1 : 0);
    writeSetting(settings, Setting::businessHoursDays, hours.weekdays);
    writeSetting(settings, Setting::businessHoursFrom, hours.startMinute);
    writeSetting(settings, Setting::businessHoursTo, hours.endMinute);
}
