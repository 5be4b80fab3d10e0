#pragma once

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>

// A horizontal layout that places item i under section i of a table header, inset by 15
// pixels on each side. When the header and the layout differ in count it stays a plain
// horizontal box.
//
// Usage:
//   auto* layout = new ColumnAlignedLayout(container);
//   layout->addWidget(...);                // one item per header section
//   layout->setHeader(table->horizontalHeader());
//   // on sectionResized / horizontal scrolling: layout->invalidate();
class ColumnAlignedLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    ColumnAlignedLayout();
    explicit ColumnAlignedLayout(QWidget* parent);

    void setHeader(QHeaderView* header) { m_header = header; }
    QHeaderView* header() const { return m_header; }

    void setGeometry(const QRect& rect) override;

    static constexpr int inset = 15;

private:
    QPointer<QHeaderView> m_header; // not owned
};
