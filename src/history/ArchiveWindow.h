#pragma once

#include "archive/HistoryRows.h"
#include "audit/Settings.h"
#include "export/ReportData.h"
#include "history/ArchiveWait.h"

#include <QDialog>

class EventsChart;
class FilterBar;
class HistoryModel;
class QCheckBox;
class QCheckList;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTabWidget;
class UserNamesTab;

// The archive: every lock it holds, and for the chosen one its whole history in the events
// table's columns and texts (a model that writes the texts of the rows on show only), with the
// filter bar, a chart of events per day over the period and the exports. It only reads the archive,
// each time on a connection of its own in a thread of its own (ArchiveWait): a history that cannot
// be read whole is not shown, nor exported.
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
    QTableView* historyTable() const { return m_history; }
    HistoryModel* historyModel() const { return m_model; }
    EventsChart* chart() const { return m_chart; }
    FilterBar* filterBar() const { return m_filterBar; }
    UserNamesTab* usersTab() const { return m_usersTab; }
    QTabWidget* tabs() const { return m_tabs; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QString chosenLock() const { return m_chosen; }
    QPushButton* verifyButton() const { return m_verify; }
    // "Verified", or how many stored rows no longer match, for the chosen lock.
    QLabel* verifyResult() const { return m_verifyResult; }

    // The workbook or report of the history on show.
    ReportData reportData() const;

    // "All locks": a search over the events of every lock (or the ones chosen).
    QCheckList* fleetLocks() const { return m_fleetLocks; }
    QCheckList* fleetKinds() const { return m_fleetKinds; }
    QSpinBox* fleetUser() const { return m_fleetUser; }
    QLineEdit* fleetName() const { return m_fleetName; }
    QCheckBox* fleetAlarms() const { return m_fleetAlarms; }
    QCheckBox* fleetOutsideHours() const { return m_fleetOutside; }
    QDateEdit* fleetFrom() const { return m_fleetFrom; }
    QDateEdit* fleetTo() const { return m_fleetTo; }
    QTableView* fleetTable() const { return m_fleetTable; }
    HistoryModel* fleetModel() const { return m_fleetModel; }
    QLabel* fleetCount() const { return m_fleetCount; }
    // The search as the controls set it.
    Archive::FleetFilter fleetFilter() const;
    // Who a user name stands for: (serial number, user number) pairs, from the locks' names.
    // Non-empty, the search keeps those people's events only.
    void setFleetPeople(const QSet<QPair<QString, int>>& people) { m_fleetPeople = people; }
    // The workbook or report of the search on show: the serial number and lock name first.
    ReportData fleetReportData() const;
    // At most this many events are shown of a search; more asks for a narrower one.
    static constexpr int maxFleetRows = 100000;

public slots:
    void chooseLock(int row);
    void exportPdf();
    void exportWorkbook();
    // Checks the chosen lock's audits, chain and stored events (Archive::verify) off the window's
    // thread, with Cancel.
    void verifyChosen();
    // Runs the search; false (said why) when the archive could not be read.
    bool searchFleet();
    void exportFleetPdf();
    void exportFleetWorkbook();

private:
    void buildUi();
    QWidget* buildFleetPane(QWidget* parent);
    void fillFleetLists();
    void retranslate();
    void periodChanged();
    void showPeriod();
    HistoryPeriod period() const;
    QWidget* shownOver();

    std::shared_ptr<ArchiveSession> m_session; // one connection for the window's reads
    const QString m_preferred;
    // The window is modal: the date and hour formats cannot change while it is open.
    const DisplaySettings m_display;
    QVector<Archive::LockSummary> m_lockList;
    QVector<Archive::HistoryEntry> m_entries;
    HistoryPeriod m_span;
    QString m_chosen;
    bool m_historyRead = false; // m_entries is the chosen lock's whole history
    ArchiveOutcome m_historyOutcome;
    QTableWidget* m_locks = nullptr;
    QTableView* m_history = nullptr;
    HistoryModel* m_model = nullptr;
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
    QPushButton* m_verify = nullptr;
    QLabel* m_verifyResult = nullptr;
    QTabWidget* m_tabs = nullptr;
    QCheckList* m_fleetLocks = nullptr;
    QCheckList* m_fleetKinds = nullptr;
    QLabel* m_fleetUserLabel = nullptr;
    QSpinBox* m_fleetUser = nullptr;
    QLineEdit* m_fleetName = nullptr;
    QCheckBox* m_fleetAlarms = nullptr;
    QCheckBox* m_fleetOutside = nullptr;
    QLabel* m_fleetFromLabel = nullptr;
    QLabel* m_fleetToLabel = nullptr;
    QDateEdit* m_fleetFrom = nullptr;
    QDateEdit* m_fleetTo = nullptr;
    QPushButton* m_fleetSearch = nullptr;
    QPushButton* m_fleetExportXlsx = nullptr;
    QPushButton* m_fleetExportPdf = nullptr;
    QLabel* m_fleetCount = nullptr;
    QTableView* m_fleetTable = nullptr;
    HistoryModel* m_fleetModel = nullptr;
    QSet<QPair<QString, int>> m_fleetPeople;
    bool m_fleetRead = false; // the search on show was read whole (up to maxFleetRows)
    bool m_fleetCut = false;  // it found more than maxFleetRows
    bool m_filling = false;
    UserNamesTab* m_usersTab = nullptr;
};
