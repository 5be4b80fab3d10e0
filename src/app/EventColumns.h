#pragma once

#include <QObject>

struct AuditStore;
class QTableWidget;

// The columns of the events table: "#", "Device", "Date", "Date with DST" (shown once a
// daylight-saving correction ran), "User", "Event", "Event ID". The date columns are as wide as
// the formats' widest text; the Event column takes whatever the table has left, again whenever
// it is resized.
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
    void setUp(int dateFormat, int hourFormat);
    // Shows "Date with DST" (after a correction) or hides it; the Event column makes room.
    void showDstDate(bool shown);
    // Gives the Event column the width the others leave, no less than its own.
    void fit();
    // Wide enough for every text of the formats and for the date headers.
    int dateWidth(int dateFormat, int hourFormat) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* m_table;
    const AuditStore& m_audit;
};
