/*
 * Tests FlowLayout, which places items left to right, 6 pixels apart here, and wraps them onto new
 * lines when the width runs out. The Flow helper fills a margin-free layout with fixed-size boxes,
 * lays it out at a width and the height heightForWidth gives for it, and reads back each
 * rectangle, so most cases are tables of widths, height and rectangles. The checks cover wrapping,
 * boxes cut to a narrow width, line height, a right-aligned last item, size hints, item access,
 * hidden items and a container that resizes.
 */
#include "widgets/FlowLayout.h"

#include <QWidget>
#include <QtTest>

namespace {

// A box that wants its size and no less, as a button with its words does, yet can be cut.
class Box : public QWidget
{
public:
    Box(const QSize& size, QWidget* parent) : QWidget(parent), m_size(size) {}
    // Both hints return the fixed size, so the layout cannot shrink a box through its minimum and
    // can only cut it to the available width.
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// A container with boxes of the given widths (all 20 high, 30 for a width above 150), 6 apart,
// no margins.
struct Flow
{
    QWidget container;
    FlowLayout* layout = new FlowLayout(&container);
    QList<QWidget*> boxes;

    explicit Flow(const QVector<int>& widths)
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        for (const int width : widths) {
            auto* box = new Box(QSize(width, width > 150 ? 30 : 20), &container);
            layout->addWidget(box);
            boxes.append(box);
        }
    }

    // Returns each item's rectangle in item order after laying out at this width.
    QVector<QRect> place(int width)
    {
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QVector<QRect> rects;
        for (int i = 0; i < layout->count(); ++i)
            rects.append(layout->itemAt(i)->geometry());
        return rects;
    }
};

using Rects = QVector<QRect>;

} // namespace

class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void wraps_data();
    void wraps();
    void lastItemRight_data();
    void lastItemRight();
    void sizesAndItems();
    void hiddenItemsTakeNoRoom();
    void widgetFollowsHeightForWidth();
};

void TestFlowLayout::wraps_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Rects>("rects");

    const QVector<int> three{100, 100, 100};
    // Three 100-wide boxes need 100+6+100+6+100 = 312, so 400 and 312 keep one line; at 311 the
    // third wraps to y 20+6 = 26, height 46; at 150 each gets a line, 3×20 + 2×6 = 72.
    QTest::newRow("one line") << three << 400 << 20
                              << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 100, 20}};
    QTest::newRow("exactly one line")
        << three << 312 << 20 << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 100, 20}};
    QTest::newRow("one short: wraps the last")
        << three << 311 << 46 << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {0, 26, 100, 20}};
    QTest::newRow("one per line") << three << 150 << 72
                                  << Rects{{0, 0, 100, 20}, {0, 26, 100, 20}, {0, 52, 100, 20}};
    // Narrower than a box: still one per line, cut to the width.
    QTest::newRow("narrower than a box")
        << three << 60 << 72 << Rects{{0, 0, 60, 20}, {0, 26, 60, 20}, {0, 52, 60, 20}};
    // A line is as high as its highest box.
    QTest::newRow("mixed heights") << QVector<int>{100, 200, 50} << 320 << 56
                                   << Rects{{0, 0, 100, 20}, {106, 0, 200, 30}, {0, 36, 50, 20}};
    QTest::newRow("empty") << QVector<int>{} << 300 << 0 << Rects{};
}

void TestFlowLayout::wraps()
{
    QFETCH(QVector<int>, widths);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Rects, rects);
    Flow flow(widths);
    QVERIFY(flow.layout->hasHeightForWidth());
    QCOMPARE(flow.layout->heightForWidth(width), height);
    QCOMPARE(flow.place(width), rects);

    // Margins go round the whole flow.
    flow.layout->setContentsMargins(4, 3, 4, 5);
    // The 4+4 margins take back the extra 8 in width, so the lines break as before, and the 3+5
    // vertical margins add 8.
    if (!widths.isEmpty())
        QCOMPARE(flow.layout->heightForWidth(width + 8), height + 8);
}

void TestFlowLayout::lastItemRight_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Rects>("rects");
    QTest::newRow("room left: at the right edge")
        << 500 << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {400, 0, 100, 20}};
    QTest::newRow("wrapped: alone at the right")
        << 250 << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {150, 26, 100, 20}};
    QTest::newRow("no room to spare")
        << 312 << Rects{{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 100, 20}};
}

void TestFlowLayout::lastItemRight()
{
    QFETCH(int, width);
    QFETCH(Rects, rects);
    Flow flow({100, 100, 100});
    // The last item moves to the right edge of its line: 500-100 = 400, or 250-100 = 150 alone on
    // the second line; at 312 it is there already.
    flow.layout->setLastItemRight(true);
    QCOMPARE(flow.place(width), rects);
}

void TestFlowLayout::sizesAndItems()
{
    Flow flow({100, 200, 50});
    // Wanted: everything on one line; needed: the widest box.
    QCOMPARE(flow.layout->sizeHint(), QSize(362, 30));
    QCOMPARE(flow.layout->minimumSize(), QSize(200, 30));
    QCOMPARE(flow.layout->expandingDirections(), Qt::Orientations());
    QCOMPARE(flow.layout->count(), 3);
    QCOMPARE(flow.layout->itemAt(1)->widget(), flow.boxes.at(1));
    // Indices out of range, below or above, give null from itemAt and takeAt.
    QVERIFY(!flow.layout->itemAt(3));
    QVERIFY(!flow.layout->itemAt(-1));
    QVERIFY(!flow.layout->takeAt(7));
    // takeAt hands the item to the caller, who deletes it; the remaining 200 and 50 give 200+6+50
    // = 256.
    QLayoutItem* taken = flow.layout->takeAt(0);
    QCOMPARE(taken->widget(), flow.boxes.at(0));
    delete taken;
    QCOMPARE(flow.layout->count(), 2);
    QCOMPARE(flow.layout->sizeHint(), QSize(256, 30));
}

void TestFlowLayout::hiddenItemsTakeNoRoom()
{
    Flow flow({100, 100, 100});
    flow.container.show();
    flow.boxes.at(1)->hide();
    // The hidden box takes neither room nor spacing: boxes 0 and 2 need 100+6+100 = 206, one
    // 20-high line within 220, and the hint shrinks to 206×20.
    QCOMPARE(flow.layout->heightForWidth(220), 20);
    const QVector<QRect> rects = flow.place(220);
    QCOMPARE(rects.at(0), QRect(0, 0, 100, 20));
    QCOMPARE(rects.at(2), QRect(106, 0, 100, 20));
    QCOMPARE(flow.layout->sizeHint(), QSize(206, 20));
}

// On show and on every resize the boxes follow the container's width.
void TestFlowLayout::widgetFollowsHeightForWidth()
{
    Flow flow({100, 100, 100});
    flow.container.resize(150, 10);
    flow.container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&flow.container));
    // At 150 wide the boxes stand one per line, the third at y 52.
    QTRY_COMPARE(flow.boxes.at(2)->geometry(), QRect(0, 52, 100, 20));
    QVERIFY(flow.container.hasHeightForWidth());
    // The container reports the layout's height for its width: 72 for three lines.
    QCOMPARE(flow.container.heightForWidth(150), 72);
    flow.container.resize(400, 72);
    // At 400 all three fit on one line, the third at x 2×(100+6) = 212.
    QTRY_COMPARE(flow.boxes.at(2)->geometry(), QRect(212, 0, 100, 20));
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
