#pragma once

#include "export/ReportData.h"

class QTableWidget;
class QWidget;

// What the main window shows, as the exports read it: every row of the events table (filtered
// ones too), in the audit's order however the table is sorted, with its yellow marks, the users
// table, the configuration and information captions and values, and labelDlDate. The labels are
// found in the window by their object names.
class ShownReport
{
public:
    static ReportData read(const QWidget& window, const QTableWidget& events,
                           const QTableWidget& users, bool dstApplied);
};
