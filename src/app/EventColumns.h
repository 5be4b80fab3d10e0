#pragma once

#include <QObject>

struct AuditEvent;
struct AuditStore;
class QTableWidget;
class QTableWidgetItem;

// The columns of the events table: "#", "Device", "Date", "Date with DST" (shown once a
// daylight-saving correction ran), "User", "Event", "Event ID". Each column is as wide as the
// widest text it can show in the language on show (the dates: the formats' widest) and its
// header; the Event column takes whatever the table has left, again whenever it is resized.
// Header clicks sort the rows.
class EventColumns : public QObject
{
    Q_OBJECT

public:
    static constexpr int count = 7;
    static constexpr int dstDate = 3;
    static constexpr int eventName = 5;

    // audit says whether a correction is applied, which narrows the Event column.
    EventColumns(QTableWidget* table, const AuditStore& audit);

    // Header texts and widths for the date and hour formats given; "Date with DST" hidden.
    // Sorting on, by "#" until a header is clicked.
    void setUp(int dateFormat, int hourFormat);
    // Shows "Date with DST" (after a correction) or hides it; the Event column makes room.
    void showDstDate(bool shown);
    // Gives the Event column the width the others leave, no less than its own.
    void fit();
    // Wide enough for every text of the formats and for the date headers.
    int dateWidth(int dateFormat, int hourFormat) const;

    // The cell of event (shown in row, 0-based, of the audit's order) in column with text: "#",
    // the two dates, the user and "Event ID" sort as numbers (the user by user number, other
    // texts of that column after the users, grouped), "Device" and "Event" by text; equal
    // cells keep the audit's order.
    static QTableWidgetItem* cell(const AuditEvent& event, int row, int column,
                                  const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int headerWidth(int column) const;

    QTableWidget* m_table;
    int m_minimum[count] = {};
    const AuditStore& m_audit;
};
