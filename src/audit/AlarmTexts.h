#pragma once

#include "audit/AlarmEvents.h"

#include <QString>

// What an event that stands out is, in words: for tooltips, and for the exports' mark column.
// Translated in the context "MainWindow", the window that shows them.
QString alarmKindText(AlarmKind kind);
// "" when the event does not stand out.
QString standOutText(int code, qint64 auditTime, const BusinessHours& hours);

// The default business hours of Settings.ini (a lock of the archive may have its own).
BusinessHours readDefaultBusinessHours();
void writeDefaultBusinessHours(const BusinessHours& hours);
