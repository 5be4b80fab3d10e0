/*
 * Wraps a combo box around a standard item model whose rows carry check states, and shows a
 * summary of those states on the closed face. The line edit is read-only and filtered, so mouse
 * presses on it only open the popup. A press on a row toggles it, and the model's dataChanged then
 * refreshes the face and emits the overall state. Row removals and resets also refresh the face,
 * but not appends, which refresh it themselves. The delegate leaves mouse events alone so that
 * each click toggles once.
 */
#include "widgets/QCheckList.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {
constexpr int valueRole = Qt::UserRole + 1;
}

QCheckList::QCheckList(QWidget* parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);

    // An editable box with a read-only line edit lets the face show any summary text instead of
    // the current row's text.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);

    setItemDelegate(new QCheckListStyledItemDelegate(this));

    // The face text is a summary, never a selection.
    connect(lineEdit(), &QLineEdit::selectionChanged, lineEdit(), &QLineEdit::deselect);

    connect(view(), &QAbstractItemView::pressed, this, &QCheckList::on_itemPressed);
    connect(m_model, &QStandardItemModel::dataChanged, this, &QCheckList::on_modelDataChanged);
    // Removing rows changes the summary too (clear before a refill).
    connect(m_model, &QStandardItemModel::rowsRemoved, this, &QCheckList::refreshText);
    connect(m_model, &QStandardItemModel::modelReset, this, &QCheckList::refreshText);
}

void QCheckList::setTextWhenNone(const QString& text)
{
    m_textWhenNone = text;
    refreshText();
}

void QCheckList::setTextWhenAll(const QString& text)
{
    m_textWhenAll = text;
    refreshText();
}

void QCheckList::setTextWhenUndetermined(const QString& text)
{
    m_textWhenUndetermined = text;
    refreshText();
}

QStandardItem* QCheckList::makeItem(const QString& label, const QVariant& value,
                                    Qt::CheckState state) const
{
    auto* item = new QStandardItem(label);
    // The check state is stored as an int, which is how checkedTexts() and overallState() read it
    // back.
    item->setData(int(state), Qt::CheckStateRole);
    item->setData(value, valueRole);
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    return item;
}

void QCheckList::appendValue(const QString& label, const QVariant& value, Qt::CheckState state)
{
    // appendRow() emits rowsInserted, not dataChanged, so the face is refreshed here and no
    // globalCheckStateChanged is sent.
    m_model->appendRow(makeItem(label, value, state));
    refreshText();
}

void QCheckList::appendValues(const QStringList& labels, const QVariant& value,
                              Qt::CheckState state)
{
    QList<QStandardItem*> items;
    items.reserve(labels.size());
    for (const QString& label : labels)
        items.append(makeItem(label, value, state));
    // One insertion for the lot: the combo box reacts to every insertion on its own.
    m_model->invisibleRootItem()->appendRows(items);
    refreshText();
}

void QCheckList::setAllCheckStates(Qt::CheckState state)
{
    const int rows = m_model->rowCount();
    // With no rows, index(rows - 1, 0) would be invalid, so nothing is emitted.
    if (rows == 0)
        return;
    {
        // One notification at the end instead of one per row.
        const QSignalBlocker blocker(m_model);
        for (int row = 0; row < rows; ++row)
            m_model->item(row)->setData(int(state), Qt::CheckStateRole);
    }
    // This one dataChanged reaches on_modelDataChanged(), which refreshes the face and emits the
    // overall state once for the whole list.
    emit m_model->dataChanged(m_model->index(0, 0), m_model->index(rows - 1, 0),
                              {Qt::CheckStateRole});
}

QStringList QCheckList::checkedTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = m_model->item(row);
        bool ok = false;
        // A row without a readable check state is skipped.
        const int state = item->data(Qt::CheckStateRole).toInt(&ok);
        if (ok && state == Qt::Checked)
            texts.append(item->text());
    }
    return texts;
}

int QCheckList::overallState() const
{
    const int rows = m_model->rowCount();
    // A partially checked row or one with no state counts as undetermined. Example: three rows
    // with two checked and one unchecked give 1.
    if (rows == 0)
        return 3;
    int checked = 0;
    int unchecked = 0;
    for (int row = 0; row < rows; ++row) {
        bool ok = false;
        const int state = m_model->item(row)->data(Qt::CheckStateRole).toInt(&ok);
        if (ok && state == Qt::Checked)
            ++checked;
        else if (ok && state == Qt::Unchecked)
            ++unchecked;
        else
            return 3;
    }
    if (checked == rows)
        return 2;
    if (unchecked == rows)
        return 0;
    return 1;
}

bool QCheckList::eventFilter(QObject* watched, QEvent* event)
{
    // The list opens on release: opened on press, the release that follows would land on the
    // fresh popup and close it again.
    if (watched != lineEdit())
        return false;
    // Swallowing the press and double-click also keeps the read-only line edit from placing a
    // cursor or selecting text.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release while the popup is already open does not reopen it.
        if (!view()->isVisible())
            showPopup();
        return true;
    }
    return false;
}

void QCheckList::on_itemPressed(const QModelIndex& index)
{
    QStandardItem* item = m_model->itemFromIndex(index);
    if (!item)
        return;
    bool ok = false;
    const int state = item->data(Qt::CheckStateRole).toInt(&ok);
    // Anything other than Checked, including a missing or partial state, becomes Checked.
    // setData() emits dataChanged, which drives on_modelDataChanged().
    item->setData(ok && state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void QCheckList::on_modelDataChanged()
{
    refreshText();
    emit globalCheckStateChanged(overallState());
}

void QCheckList::refreshText()
{
    QString text;
    // Example for state 1: checked rows "A" and "C" give the face "A, C". The default branch
    // covers 3, meaning no rows or a row in another state.
    switch (overallState()) {
    case 2:
        text = m_textWhenAll;
        break;
    case 0:
        text = m_textWhenNone;
        break;
    case 1:
        text = checkedTexts().join(QStringLiteral(", "));
        break;
    default:
        text = m_textWhenUndetermined;
        break;
    }
    lineEdit()->setText(text);
}

void QCheckListStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // Works on a copy, so the caller's option is left unchanged.
    QStyleOptionViewItem plain(option);
    plain.showDecorationSelected = false;
    QStyledItemDelegate::paint(painter, plain, index);
}

bool QCheckListStyledItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option,
                                               const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning false lets the view emit pressed, and on_itemPressed() does the toggling.
        return false;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}
