#pragma once

#include <QObject>
#include <QString>

class QAction;
class QTableView;

// Copy for a table: the selected rows that are on show, in the order shown, as tab-separated
// text with the header line, through Ctrl+C (the platform's copy keys) and the table's context
// menu. Hidden columns and rows are left out; tabs and line breaks inside a cell become spaces.
class TableCopy : public QObject
{
    Q_OBJECT

public:
    // Owned by the table.
    explicit TableCopy(QTableView* table);

    QAction* action() const { return m_action; }
    // What Copy puts on the clipboard; empty when no row is selected.
    static QString selectedText(const QTableView* table);

public slots:
    void copy();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();

    QTableView* m_table;
    QAction* m_action;
};
