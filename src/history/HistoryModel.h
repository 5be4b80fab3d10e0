#pragma once

#include "archive/Archive.h"
#include "archive/HistoryRows.h"
#include "audit/AlarmEvents.h"
#include "audit/UserNames.h"
#include "widgets/FilterBar.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>

// The archive window's events: a lock's history, or the events a search over every lock found,
// kept as small rows and turned into the events table's texts only for the cells on show. A
// history has the seven events-table columns; a search puts the serial number and the lock's
// name before them. "Name" follows where the lock's users have names.
class HistoryModel : public QAbstractTableModel, public FilterSource
{
    Q_OBJECT

public:
    // What the filter bar asks for: the cell's time or user number, and a key of a filtered
    // cell (cells of a column with one key have the same filter value).
    static constexpr int sortKeyRole = FilterBar::sortKeyRole;
    static constexpr int filterGroupRole = FilterBar::filterGroupRole;

    explicit HistoryModel(QObject* parent = nullptr);

    void setDisplay(int dateFormat, int hourFormat);
    // A lock's history: newest first, numbered, gaps between runs, only what the period keeps
    // (as historyRows()).
    void setHistory(const QVector<Archive::HistoryEntry>& entries, const HistoryPeriod& period);
    // A search's events, in the order found, numbered from 1.
    void setFleetEvents(const QVector<Archive::FleetEvent>& events);
    void clear();

    // The names of the lock's users: a "Name" column after the others of a history when there
    // are any.
    void setUserNames(const UserNames& names);
    // The hours the lock is expected to open: openings outside them stand out, as alarms do.
    void setBusinessHours(const BusinessHours& hours);
    // The same for a search, per serial number (else the hours above).
    void setLockBusinessHours(const QHash<QString, BusinessHours>& hours);

    bool isFleet() const { return m_fleet; }
    // Columns before the seven of the events table (Serial number, Lock name in a search).
    int eventColumnOffset() const { return m_fleet ? 2 : 0; }
    bool isGap(int row) const;
    bool standsOut(int row) const;
    // What makes the row stand out, in words; empty when nothing does.
    QString standOutReason(int row) const;
    // Every cell's text of a row, as shown.
    QStringList rowTexts(int row) const;
    QStringList columnTitles() const;

    // The filter bar's lists from the rows' codes, users and days: texts made once per key.
    FilterValues filterValues() const override;
    QStringList filterNames() const override;
    bool filterTimeSpan(qint64& first, qint64& last) const override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        qint64 time = 0;         // the event's time, or the newer end of a gap
        qint64 previousTime = 0; // a gap's older end
        int number = 0;          // 0 for a gap
        int lock = 0;            // into m_locks, in a search
        qint32 code = 0;
        qint32 user = 0;
        quint8 source = 1;
        bool gap = false;
    };
    struct Lock
    {
        QString identity;
        QString name;
    };

    QString cellText(const Row& row, int column) const;
    const BusinessHours& hoursOf(const Row& row) const;
    // Tells the views that what stands out may have changed.
    void marksChanged();
    bool hasNames() const { return !m_fleet && !m_names.isEmpty(); }
    void reset(bool fleet, const std::function<void()>& fill);

    QVector<Row> m_rows;
    QVector<Lock> m_locks;
    UserNames m_names;
    BusinessHours m_hours;
    QHash<QString, BusinessHours> m_lockHours;
    int m_dateFormat = 0;
    int m_hourFormat = 0;
    bool m_fleet = false;
};
