#include "history/EventsChart.h"
#include "audit/AuditTime.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <QCoreApplication>

#include <algorithm>

EventsChart::EventsChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("eventsChart"));
    setRenderHint(QPainter::Antialiasing, false);
    setMinimumHeight(160);
    rebuild();
}

void EventsChart::setDays(const QVector<DayCount>& days, int dateFormat)
{
    m_days = days;
    m_dateFormat = dateFormat;
    rebuild();
}

void EventsChart::rebuild()
{
    // A fresh chart each time: axes and series of the old one go with it.
    auto* chart = new QChart();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* dates = new QDateTimeAxis(chart);
    dates->setFormat(datePattern(m_dateFormat));
    dates->setTickCount(std::min(6, int(m_days.size()) + 1));
    if (!m_days.isEmpty())
        dates->setRange(m_days.first().day.startOfDay(), m_days.last().day.addDays(1).startOfDay());
    dates->setVisible(!m_days.isEmpty());
    chart->addAxis(dates, Qt::AlignBottom);
    auto* counts = new QValueAxis(chart);
    counts->setLabelFormat(QStringLiteral("%d"));

    // Each kind a stepped band on top of the ones before it, a day wide per step: one shape per
    // kind rather than an item per day and kind, so a year draws as fast as a week.
    struct Band
    {
        const char* name;
        QColor color;
        int DayCount::*count;
    };
    const Band bands[] = {
        {QT_TRANSLATE_NOOP("ArchiveWindow", "Openings"), QColor(0x2e, 0x7d, 0x32),
         &DayCount::openings},
        {QT_TRANSLATE_NOOP("ArchiveWindow", "Alarms"), QColor(0xc6, 0x28, 0x28), &DayCount::alarms},
        {QT_TRANSLATE_NOOP("ArchiveWindow", "Other events"), QColor(0x9e, 0x9e, 0x9e),
         &DayCount::others},
    };
    QVector<qreal> starts;
    starts.reserve(m_days.size() + 1);
    for (const DayCount& day : m_days)
        starts.append(qreal(day.day.startOfDay().toMSecsSinceEpoch()));
    if (!m_days.isEmpty())
        starts.append(qreal(m_days.last().day.addDays(1).startOfDay().toMSecsSinceEpoch()));
    // The counts' axis is given its range before it is laid out, so its labels get their room.
    int highest = 0;
    for (const DayCount& day : m_days)
        highest = std::max(highest, day.total());
    counts->setRange(0, std::max(1, highest));
    // Three labels fit the chart's low height in any font; five were cut to "...".
    counts->setTickCount(3);
    counts->applyNiceNumbers();
    chart->addAxis(counts, Qt::AlignLeft);
    QVector<int> below(m_days.size(), 0);
    for (const Band& band : bands) {
        QVector<QPointF> lowerPoints;
        QVector<QPointF> upperPoints;
        lowerPoints.reserve(2 * m_days.size());
        upperPoints.reserve(2 * m_days.size());
        for (int i = 0; i < m_days.size(); ++i) {
            const int base = below.at(i);
            const int top = base + m_days.at(i).*band.count;
            lowerPoints << QPointF(starts.at(i), base) << QPointF(starts.at(i + 1), base);
            upperPoints << QPointF(starts.at(i), top) << QPointF(starts.at(i + 1), top);
            below[i] = top;
        }
        // The lines belong to the chart: the area series does not own them.
        auto* lower = new QLineSeries(chart);
        auto* upper = new QLineSeries(chart);
        lower->replace(lowerPoints);
        upper->replace(upperPoints);
        auto* area = new QAreaSeries(upper, lower);
        area->setName(QCoreApplication::translate("ArchiveWindow", band.name));
        area->setColor(band.color);
        // No outline: a kind without events that day would still draw a line.
        area->setPen(Qt::NoPen);
        chart->addSeries(area);
        area->attachAxis(dates);
        area->attachAxis(counts);
    }

    QChart* old = this->chart();
    setChart(chart);
    delete old;
}
