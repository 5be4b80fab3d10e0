/*
 * Builds a synthetic ReportData of a given number of events for the export benchmarks. Each field
 * of each event row cycles on the row index, every tenth row is marked for DST, and there are 100
 * user rows, the default captions and numbered configuration values.
 */
#pragma once

#include "export/ReportData.h"

// A full lock audit as the window shows it: n events with the correction applied, every tenth
// date marked, 100 users.
inline ReportData benchReportData(int events)
{
    static const char* const names[] = {"Opening",    "Closing",
                                        "Valid code", "Time delay started",
                                        "Wrong code", "Open window expired"};
    ReportData data;
    data.dstApplied = true;
    data.eventRows.reserve(events);
    for (int i = 0; i < events; ++i) {
        // Both the day and the minute come from i. For example, i = 30 gives day 3 and minute 30,
        // so the date reads "03/03/2021 10:30:00"; days repeat from 1 to 28.
        const int minute = i % 60;
        const QString date = QStringLiteral("03/%1/2021 10:%2:00")
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(minute, 2, 10, QLatin1Char('0'));
        // The device is "Keypad" when i is a multiple of 7. The DST column is left empty on rows
        // where i % 10 == 0, which are exactly the rows marked true at the next step. Users cycle
        // through User 01..User 30, and event IDs through 0..63.
        data.eventRows.append({QString::number(i + 1), i % 7 ? "Lock" : "Keypad", date,
                               i % 10 ? date : QString(),
                               QStringLiteral("User %1").arg(i % 30 + 1, 2, 10, QLatin1Char('0')),
                               QString::fromLatin1(names[i % 6]), QString::number(i % 64)});
        data.dstMarked.append(i % 10 == 0);
    }
    // Every third user, starting with User 01, is Disabled, and odd-numbered users (even u) are
    // Dual.
    for (int u = 0; u < 100; ++u)
        data.userRows.append({QStringLiteral("User %1").arg(u + 1, 2, 10, QLatin1Char('0')),
                              u % 3 ? "Enabled" : "Disabled", u % 2 ? "Single" : "Dual"});
    data.setDefaultCaptions();
    for (int i = 0; i < ReportData::configurationCount; ++i)
        data.configurationValues[std::size_t(i)] = QStringLiteral("Value %1").arg(i);
    data.downloadDate = QStringLiteral("03/29/2021 10:20:30");
    return data;
}
