#pragma once

#include <QComboBox>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

class QStandardItem;
class QStandardItemModel;

// A drop-down list whose rows each carry a check box; the closed face shows the picked values.
//
// Usage:
//   auto* list = new QCheckList(parent);
//   list->appendValue(QStringLiteral("21/03/2021"), false, Qt::Unchecked);
//   connect(list, &QCheckList::globalCheckStateChanged, ...);
//   const QStringList picked = list->checkedTexts();
//   list->clear(); // empties the rows
class QCheckList : public QComboBox
{
    Q_OBJECT

public:
    explicit QCheckList(QWidget* parent = nullptr);

    // Face texts for "nothing checked", "all checked", and "no rows or a partial state".
    void setTextWhenNone(const QString& text);
    void setTextWhenAll(const QString& text);
    void setTextWhenUndetermined(const QString& text);

    // One row: text, data under role user + 1, check state; checkable and enabled only.
    void appendValue(const QString& label, const QVariant& value, Qt::CheckState state);
    // Many rows with the same data and state; the face is refreshed once.
    void appendValues(const QStringList& labels, const QVariant& value, Qt::CheckState state);
    // Sets every row to state, with one change notification for the whole list.
    void setAllCheckStates(Qt::CheckState state);

    // Texts of the checked rows, in row order.
    QStringList checkedTexts() const;
    // 3: no rows or a row neither checked nor unchecked; 2: all checked; 0: none; 1: some.
    int overallState() const;

    QStandardItemModel* checkModel() const { return m_model; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void globalCheckStateChanged(int state);

public slots:
    void on_itemPressed(const QModelIndex& index);
    void on_modelDataChanged();

private:
    void refreshText();
    QStandardItem* makeItem(const QString& label, const QVariant& value,
                            Qt::CheckState state) const;

    QStandardItemModel* m_model = nullptr;
    QString m_textWhenNone;
    QString m_textWhenAll;
    QString m_textWhenUndetermined;
};

// Paints rows without the selection highlight across the check box; mouse toggling is left to
// the list's pressed handler so that a click on the box toggles exactly once.
class QCheckListStyledItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
