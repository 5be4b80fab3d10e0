#pragma once

#include "archive/HistoryRows.h"

#include <QtCharts/QChartView>

// Qt 5 keeps the chart classes in a namespace of their own, Qt 6 does not.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// Events per day, stacked a day wide: openings, alarms and the other events each in a colour of
// their own, under a date axis, so a busy stretch stands out at a glance.
class EventsChart : public QChartView
{
    Q_OBJECT

public:
    explicit EventsChart(QWidget* parent = nullptr);

    // dateFormat: the "DateFormat" setting (0 day/month/year, 1 month/day/year).
    void setDays(const QVector<DayCount>& days, int dateFormat);

    // What the bars show, for tests: per day, openings, alarms and other events.
    const QVector<DayCount>& days() const { return m_days; }

private:
    void rebuild();

    QVector<DayCount> m_days;
    int m_dateFormat = 0;
};
