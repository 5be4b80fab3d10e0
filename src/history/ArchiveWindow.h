#pragma once

#include "archive/HistoryRows.h"
#include "audit/Settings.h"
#include "export/ReportData.h"
#include "history/ArchiveWait.h"

#include <QDialog>

class EventsChart;
class FilterBar;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class UserNamesTab;

// The archive: every lock it holds, and for the chosen one its whole history in the events
// table's columns and texts, with the filter bar, a chart of events per day over the period
// and the exports. It only reads the archive, each time on a connection of its own in a thread
// of its own (ArchiveWait): a history that cannot be read whole is not shown, nor exported.
class ArchiveWindow : public QDialog
{
    Q_OBJECT

public:
    // location: the archive's file or address, as Archive takes it. preferredLock: the serial
    // number to choose first (the audit on show), else the first lock.
    ArchiveWindow(const QString& location, const QString& preferredLock, QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    // Reads the locks and the chosen lock's history. When the archive cannot be opened or read,
    // says why (not when cancelled) and the window should not be shown.
    ArchiveOutcome loadArchive();

    QTableWidget* locksTable() const { return m_locks; }
    QTableWidget* historyTable() const { return m_history; }
    EventsChart* chart() const { return m_chart; }
    FilterBar* filterBar() const { return m_filterBar; }
    UserNamesTab* usersTab() const { return m_usersTab; }
    QTabWidget* tabs() const { return m_tabs; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QString chosenLock() const { return m_chosen; }

    // The workbook or report of the history on show.
    ReportData reportData() const;

public slots:
    void chooseLock(int row);
    void exportPdf();
    void exportWorkbook();

private:
    void buildUi();
    void retranslate();
    void periodChanged();
    void showPeriod();
    HistoryPeriod period() const;
    QWidget* shownOver();

    const QString m_location;
    const QString m_preferred;
    // The window is modal: the date and hour formats cannot change while it is open.
    const DisplaySettings m_display;
    QVector<Archive::LockSummary> m_lockList;
    QVector<Archive::HistoryEntry> m_entries;
    HistoryPeriod m_span;
    QString m_chosen;
    bool m_historyRead = false; // m_entries is the chosen lock's whole history
    QTableWidget* m_locks = nullptr;
    QTableWidget* m_history = nullptr;
    QWidget* m_filterContainer = nullptr;
    FilterBar* m_filterBar = nullptr;
    EventsChart* m_chart = nullptr;
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_exportPdf = nullptr;
    QPushButton* m_exportXlsx = nullptr;
    QPushButton* m_close = nullptr;
    bool m_filling = false;
    QTabWidget* m_tabs = nullptr;
    UserNamesTab* m_usersTab = nullptr;
};
