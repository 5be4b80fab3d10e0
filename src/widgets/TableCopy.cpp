/*
 * Builds tab-separated clipboard text from a table view's selection and hooks it to a Copy action.
 * The constructor makes the object and a QAction children of the table, binds the platform copy
 * keys only while the table or a child has focus, puts the action in the table's context menu and
 * watches the table's events so the action text follows a language change. copy() asks
 * selectedText(), which walks the model in the view's visual column and row order, and leaves the
 * clipboard alone when that text is empty.
 */
#include "widgets/TableCopy.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QTableView>

#include <algorithm>

namespace {

// Flattens a value to one line so it cannot break the columns or rows of the copy: "a\tb\nc"
// becomes "a b c".
QString cellText(const QVariant& value)
{
    QString text = value.toString();
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

TableCopy::TableCopy(QTableView* table)
    : QObject(table), m_table(table), m_action(new QAction(table))
{
    m_action->setObjectName(table->objectName() + QStringLiteral("Copy"));
    m_action->setShortcut(QKeySequence::Copy);
    // The shortcut fires only while focus is inside this table, so Ctrl+C in another widget of the
    // window, or in another table with its own TableCopy, is not taken by this one.
    m_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_action, &QAction::triggered, this, &TableCopy::copy);
    table->addAction(m_action);
    // This replaces any context menu policy set on the table before; the menu then lists the
    // table's actions, this one among them.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->installEventFilter(this);
    // Sets the text once now; the event filter only renews it after a language change.
    retranslate();
}

QString TableCopy::selectedText(const QTableView* table)
{
    const QAbstractItemModel* model = table->model();
    const QItemSelectionModel* selection = table->selectionModel();
    if (!model || !selection)
        return QString();
    const QHeaderView* header = table->horizontalHeader();
    // Columns and rows in the order the view shows them.
    QVector<int> columns;
    // Walks visual positions and maps each to its model column, so dragged columns copy where they
    // are shown: if visual 0 holds logical column 2, column 2 comes first.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!table->isColumnHidden(column))
            columns.append(column);
    }
    QVector<int> rows;
    // selectedRows() lists only rows selected in every column; a row with only some cells selected
    // is left out.
    const QModelIndexList selected = selection->selectedRows();
    for (const QModelIndex& index : selected) {
        if (!table->isRowHidden(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty() || columns.isEmpty())
        return QString();
    const QHeaderView* vertical = table->verticalHeader();
    // The selection's own order need not match the screen, so rows are sorted by their place in
    // the vertical header, which follows any sorting of the view.
    std::sort(rows.begin(), rows.end(), [vertical](int a, int b) {
        return vertical->visualIndex(a) < vertical->visualIndex(b);
    });
    QStringList lines;
    QStringList cells;
    for (const int column : qAsConst(columns))
        cells << cellText(model->headerData(column, Qt::Horizontal));
    lines << cells.join(QLatin1Char('\t'));
    for (const int row : qAsConst(rows)) {
        cells.clear();
        for (const int column : qAsConst(columns))
            cells << cellText(model->data(model->index(row, column)));
        lines << cells.join(QLatin1Char('\t'));
    }
    // Every line, the last one included, ends with a newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TableCopy::copy()
{
    const QString text = selectedText(m_table);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool TableCopy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::LanguageChange)
        retranslate();
    // The filter never consumes an event; the table still handles the language change itself.
    return QObject::eventFilter(watched, event);
}

void TableCopy::retranslate()
{
    m_action->setText(tr("&Copy"));
}
