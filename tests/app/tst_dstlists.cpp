/*
 * Tests DstLists, which saves and restores the current indexes of eight drop-down lists under the
 * keys in keys[], in order. Panel supplies eight lists of five entries each. On restore, each list
 * takes the index stored under its own key. A missing, negative, non-numeric or too-large value
 * gives the first entry, even when the list showed another one before. Storing writes each current
 * index, and indexes() returns the same values.
 */
#include "app/DstLists.h"
#include "audit/IniSettings.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// List i of the panel is stored and restored under keys[i], so this order must match the order
// DstLists expects.
const char* const keys[] = {"From",      "To",      "FromDay", "ToDay",
                            "FromMonth", "ToMonth", "AddSub",  "Hours"};

// Eight lists of five entries each.
struct Panel
{
    Panel()
    {
        for (auto& list : lists) {
            list = std::make_unique<QComboBox>();
            list->addItems({"a", "b", "c", "d", "e"});
        }
    }
    // The pointers stay owned by the panel, which must outlive the DstLists built from them.
    DstLists::Lists pointers() const
    {
        DstLists::Lists result{};
        for (std::size_t i = 0; i < lists.size(); ++i)
            result[i] = lists[i].get();
        return result;
    }
    std::array<std::unique_ptr<QComboBox>, 8> lists;
};

} // namespace

class TestDstLists : public QObject
{
    Q_OBJECT

private slots:
    void restore_data();
    void restore();
    void storeAndIndexes();
};

void TestDstLists::restore_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("missing") << QVariant() << 0;
    QTest::newRow("first") << QVariant(0) << 0;
    QTest::newRow("last") << QVariant(4) << 4;
    // With five entries, the valid indexes are 0 to 4, so 5 is already out of range.
    QTest::newRow("past the end") << QVariant(5) << 0;
    QTest::newRow("negative") << QVariant(-1) << 0;
    QTest::newRow("not a number") << QVariant("two") << 0;
}

// Each list shows what was stored under its own key, or its first entry.
void TestDstLists::restore()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    for (std::size_t which = 0; which < 8; ++which) {
        // A fresh directory for each list, so no value stored in one pass carries over to the
        // next.
        QTemporaryDir dir;
        IniSettings settings(dir.filePath(QStringLiteral("Settings.ini")));
        if (stored.isValid())
            settings.setValue(QLatin1String(keys[which]), stored);
        // The other lists have a stored index of their own, 3.
        for (std::size_t other = 0; other < 8; ++other) {
            if (other != which)
                settings.setValue(QLatin1String(keys[other]), 3);
        }
        Panel panel;
        // Index 2 is set first, so a result of 0 shows that restore reset the list and did not
        // just leave it as it was.
        panel.lists[which]->setCurrentIndex(2);
        DstLists(panel.pointers()).restore(settings);
        for (std::size_t i = 0; i < 8; ++i)
            QCOMPARE(panel.lists[i]->currentIndex(), i == which ? index : 3);
    }
}

void TestDstLists::storeAndIndexes()
{
    // Each chosen index is within 0 to 4, and neighbouring lists differ, so a value stored under
    // the wrong key would show.
    const int chosen[] = {1, 4, 2, 0, 3, 4, 1, 2};
    Panel panel;
    for (std::size_t i = 0; i < 8; ++i)
        panel.lists[i]->setCurrentIndex(chosen[i]);
    const DstLists lists(panel.pointers());
    QTemporaryDir dir;
    IniSettings settings(dir.filePath(QStringLiteral("Settings.ini")));
    lists.store(settings);
    const DstPanelIndexes indexes = lists.indexes();
    for (std::size_t i = 0; i < 8; ++i) {
        QCOMPARE(settings.value(QLatin1String(keys[i])).toInt(), chosen[i]);
        QCOMPARE(indexes[i], chosen[i]);
    }
}

QTEST_MAIN(TestDstLists)
#include "tst_dstlists.moc"
