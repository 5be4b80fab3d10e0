#pragma once

#include <QTableWidgetItem>

class QTableWidget;

// A table cell that sorts by a number of its own (a time, a user number, a code) instead of its
// text, or by its text without regard to case; equal cells keep the order of `tie` (the row's
// place in the audit) whichever way the header sorts, so a sort on any column is the same every
// time.
class SortKeyItem : public QTableWidgetItem
{
public:
    static constexpr int itemType = QTableWidgetItem::UserType + 1;

    // Sorted by key.
    SortKeyItem(const QString& text, qint64 key, qint64 tie);
    // Sorted by text.
    SortKeyItem(const QString& text, qint64 tie);

    bool hasKey() const { return m_hasKey; }
    qint64 key() const { return m_key; }
    qint64 tie() const { return m_tie; }

    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override;

private:
    qint64 m_key = 0;
    qint64 m_tie = 0;
    bool m_hasKey = false;
};

// Header clicks sort the table; the first click on a column sorts it ascending. Until the
// first click the table stays in the order it was filled in (the first column ascending).
void enableHeaderSorting(QTableWidget* table);

// Keeps the table unsorted while it is filled (a sorted table would move every new row into
// place) and sorts it once, by the column and order the header shows, when it goes.
class SortingPause
{
public:
    explicit SortingPause(QTableWidget* table);
    ~SortingPause();
    SortingPause(const SortingPause&) = delete;
    SortingPause& operator=(const SortingPause&) = delete;

private:
    QTableWidget* m_table;
    bool m_wasSorting;
};
