#include "history/EventsChart.h"
#include "audit/AuditTime.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QStackedBarSeries>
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
    // A fresh chart each time: axes and sets of the old one go with it.
    auto* chart = new QChart();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* openings = new QBarSet(QCoreApplication::translate("ArchiveWindow", "Openings"), chart);
    auto* alarms = new QBarSet(QCoreApplication::translate("ArchiveWindow", "Alarms"), chart);
    auto* others = new QBarSet(QCoreApplication::translate("ArchiveWindow", "Other events"), chart);
    openings->setColor(QColor(0x2e, 0x7d, 0x32));
    alarms->setColor(QColor(0xc6, 0x28, 0x28));
    others->setColor(QColor(0x9e, 0x9e, 0x9e));
    int highest = 0;
    QVector<qreal> openingValues;
    QVector<qreal> alarmValues;
    QVector<qreal> otherValues;
    openingValues.reserve(m_days.size());
    alarmValues.reserve(m_days.size());
    otherValues.reserve(m_days.size());
    for (const DayCount& day : m_days) {
        openingValues.append(day.openings);
        alarmValues.append(day.alarms);
        otherValues.append(day.others);
        highest = std::max(highest, day.total());
    }
    openings->append(QList<qreal>::fromVector(openingValues));
    alarms->append(QList<qreal>::fromVector(alarmValues));
    others->append(QList<qreal>::fromVector(otherValues));

    auto* series = new QStackedBarSeries(chart);
    series->setBarWidth(1.0);
    series->append(openings);
    series->append(alarms);
    series->append(others);
    chart->addSeries(series);

    // Bars sit on hidden day categories; the dates are read from a date axis over the same span.
    auto* categories = new QBarCategoryAxis(chart);
    QStringList names;
    names.reserve(m_days.size());
    for (int i = 0; i < m_days.size(); ++i)
        names.append(QString::number(i));
    categories->append(names);
    categories->setVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    auto* counts = new QValueAxis(chart);
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setRange(0, std::max(1, highest));
    counts->applyNiceNumbers();
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);

    if (!m_days.isEmpty()) {
        auto* dates = new QDateTimeAxis(chart);
        dates->setFormat(datePattern(m_dateFormat));
        dates->setTickCount(std::min(6, int(m_days.size()) + 1));
        dates->setRange(m_days.first().day.startOfDay(), m_days.last().day.addDays(1).startOfDay());
        chart->addAxis(dates, Qt::AlignBottom);
    }

    QChart* old = this->chart();
    setChart(chart);
    delete old;
}
