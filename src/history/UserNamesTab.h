#pragma once

#include "archive/Archive.h"
#include "archive/ArchiveTask.h"
#include "archive/HistoryRows.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimeEdit;

// One lock's user names (number, name, note) and business hours, as the archive keeps them:
// the archive window's "Users" tab, and the main window's editor for the lock on show. Reads
// and writes go through ArchiveWait, off the window's thread; Save replaces the whole list in
// one transaction, after every row was checked (a bad row is named and nothing is written).
class UserNamesTab : public QWidget
{
    Q_OBJECT

public:
    // Reads and saves on the connection of the window it is in.
    explicit UserNamesTab(std::shared_ptr<ArchiveSession> session, QWidget* parent = nullptr);

    // Reads the lock's names and hours; an empty serial empties the tab. False, after saying
    // why, when they could not be read (then nothing can be saved).
    bool setLock(const QString& serial);
    // The same with the names and hours already read (with the lock's history, in one go).
    void showLock(const QString& serial, const UserNames& names, const Archive::LockHours& hours);
    QString lock() const { return m_serial; }
    // What the archive holds, as last read or saved.
    const UserNames& names() const { return m_names; }
    const Archive::LockHours& hours() const { return m_hours; }

    QTableWidget* table() const { return m_table; }
    QPushButton* saveButton() const { return m_save; }
    QCheckBox* ownHoursBox() const { return m_ownHours; }
    QCheckBox* hoursEnabledBox() const { return m_hoursEnabled; }
    QCheckBox* dayBox(int day) const { return m_days.at(std::size_t(day)); }
    QTimeEdit* fromEdit() const { return m_from; }
    QTimeEdit* toEdit() const { return m_to; }

public slots:
    // Checks the rows and writes them and the hours; true when the archive took them.
    bool save();
    void addRow();
    void removeRows();
    // The CSV file chosen in the file dialog replaces the rows (not yet saved).
    void importCsv();
    void exportCsv();

signals:
    void saved();

private:
    void buildUi();
    void retranslate();
    void showNames(const UserNames& names);
    void showHours(const Archive::LockHours& hours);
    bool collect(UserNames& names, Archive::LockHours& hours);
    void updateEnabled();

    std::shared_ptr<ArchiveSession> m_session;
    QString m_serial;
    bool m_read = false;
    UserNames m_names;
    Archive::LockHours m_hours;
    QLabel* m_title = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_save = nullptr;
    QCheckBox* m_ownHours = nullptr;
    QCheckBox* m_hoursEnabled = nullptr;
    std::array<QCheckBox*, 7> m_days{};
    QTimeEdit* m_from = nullptr;
    QTimeEdit* m_to = nullptr;
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
};

// A history table's names and marks: the Name column (the eighth) when the lock has names, the
// rows that stand out marked. rows: what the table was filled from, one per table row.
void showNamesAndMarks(QTableWidget* table, const QVector<HistoryRow>& rows, const UserNames& names,
                       const BusinessHours& hours);

// The main window's "User names..." for the lock on show: the tab above with Close.
class UserNamesDialog : public QDialog
{
    Q_OBJECT

public:
    UserNamesDialog(const QString& location, QWidget* parent = nullptr);
    UserNamesTab* tab() const { return m_tab; }

private:
    UserNamesTab* m_tab;
};
