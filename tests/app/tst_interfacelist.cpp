/*
 * Checks the list that fills a combo box with serial bridge names and keeps the user's choice
 * across refreshes and restarts. The static indexOf matches a remembered name against a fresh
 * list, fill puts the names, their tooltips and the preferred entry into the box, refresh
 * enumerates again from the CORVATEX_PORTS variable, and choose and restoreChoice carry the choice
 * through an INI settings file. Each InterfaceList writes into a QStringList and a QComboBox owned
 * by the caller, so the tests read both after each call.
 */
#include "app/InterfaceList.h"
#include "audit/IniSettings.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestInterfaceList : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void indexOf_data();
    void indexOf();
    void fill_data();
    void fill();
    void refreshKeepsTheChosenBridge();
    void nothingAttached();
    void choiceStored_data();
    void choiceStored();
    void noInterfaceHelp();
};

// refreshKeepsTheChosenBridge sets fake ports through the environment; unsetting the variable here
// keeps those paths out of later tests, which enumerate whatever is really attached.
void TestInterfaceList::cleanup()
{
    qunsetenv("CORVATEX_PORTS");
}

// Each name is a stem, " - " and a number. Going by these rows, a stem that appears once in the
// list is found whatever its number: asking for the second stem with "- 0" finds it at index 1. A
// stem shared by two entries is found only on an exact match.
void TestInterfaceList::indexOf_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    const QStringList two = {"CP2102 USB to UART - 0", "FT232R USB UART - 1"};
    QTest::newRow("the same place") << two << "FT232R USB UART - 1" << 1;
    QTest::newRow("another place") << two << "FT232R USB UART - 0" << 1;
    QTest::newRow("gone") << two << "PL2303 - 0" << -1;
    // An empty name never matches, even though every list here is non-empty.
    QTest::newRow("nothing chosen") << two << QString() << -1;
    const QStringList twins = {"CP2102 USB to UART - 0", "CP2102 USB to UART - 1"};
    QTest::newRow("one of twins, same place") << twins << "CP2102 USB to UART - 1" << 1;
    // Which of two alike bridges it was cannot be told.
    QTest::newRow("one of twins, elsewhere") << twins << "CP2102 USB to UART - 2" << -1;
    // An empty list gives -1 whatever is asked.
    QTest::newRow("no list") << QStringList() << "CP2102 USB to UART - 0" << -1;
    // A name with no " - n" part still matches itself exactly.
    QTest::newRow("a name without index") << QStringList{"ttyS0"} << "ttyS0" << 0;
}

void TestInterfaceList::indexOf()
{
    QFETCH(QStringList, names);
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(InterfaceList::indexOf(names, name), index);
}

// The list filled is bridgeA - 0, bridgeB - 1, bridgeC - 2. "bridgeC - 0" finds bridgeC at index 2
// by its stem; a stem not in the list, or no preference at all, falls back to the first entry.
void TestInterfaceList::fill_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("index");
    QTest::newRow("there") << "bridgeB - 1" << 1;
    QTest::newRow("moved") << "bridgeC - 0" << 2;
    QTest::newRow("gone") << "bridgeD - 3" << 0;
    QTest::newRow("none") << QString() << 0;
}

// The box shows every name, each with the whole name as its tooltip, and the preferred bridge.
void TestInterfaceList::fill()
{
    QFETCH(QString, preferred);
    QFETCH(int, index);
    QStringList names{"bridgeA - 0", "bridgeB - 1", "bridgeC - 2"};
    QComboBox box;
    InterfaceList list(names, &box);
    // The spy proves fill emits no currentIndexChanged, so slots that store a choice do not run
    // when the box is refilled.
    QSignalSpy changed(&box, QOverload<int>::of(&QComboBox::currentIndexChanged));
    list.fill(preferred);
    QCOMPARE(box.count(), 3);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(box.itemText(i), names.at(i));
        QCOMPARE(box.itemData(i, Qt::ToolTipRole).toString(), names.at(i));
    }
    QCOMPARE(box.currentIndex(), index);
    QCOMPARE(box.toolTip(), names.at(index));
    QCOMPARE(list.currentIndex(), index);
    QCOMPARE(list.currentName(), names.at(index));
    // Filling is no choice of the user's.
    QCOMPARE(changed.count(), 0);
}

void TestInterfaceList::refreshKeepsTheChosenBridge()
{
    // Two made-up device paths; the regular expression below expects enumerate to name each entry
    // after its path's last part with a number added.
    qputenv("CORVATEX_PORTS", "/nonexistent/bridgeA:/nonexistent/bridgeB");
    QStringList names;
    QComboBox box;
    InterfaceList list(names, &box);
    list.refresh();
    // refresh writes into the caller's list the same names the static enumerate returns.
    QCOMPARE(names, InterfaceList::enumerate());
    const int b = names.indexOf(QRegularExpression(QStringLiteral("^bridgeB - \\d+$")));
    QVERIFY2(b >= 0, qPrintable(names.join(QLatin1Char(','))));
    QCOMPARE(box.count(), names.size());
    box.setCurrentIndex(b);

    // Bridge A unplugged: B moves up a place and stays chosen.
    qputenv("CORVATEX_PORTS", "/nonexistent/bridgeB");
    list.refresh();
    QCOMPARE(names, InterfaceList::enumerate());
    QVERIFY(list.currentName().startsWith(QStringLiteral("bridgeB - ")));
    QCOMPARE(box.currentText(), list.currentName());
}

// With no names, fill leaves the box empty yet currentIndex still reports 0 and currentName an
// empty string, so a caller gets a usable index even when nothing is attached.
void TestInterfaceList::nothingAttached()
{
    QStringList names;
    QComboBox box;
    InterfaceList list(names, &box);
    list.fill(QStringLiteral("bridgeA - 0"));
    QCOMPARE(box.count(), 0);
    QCOMPARE(list.currentIndex(), 0);
    QCOMPARE(list.currentName(), QString());
}

void TestInterfaceList::choiceStored_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("a bridge") << QStringList{"bridgeA - 0", "bridgeB - 1"} << 1
                              << QVariant("bridgeB - 1");
    // With no names and index -1, choose stores nothing: the Interface key reads back as an
    // invalid QVariant and the tooltip as empty.
    QTest::newRow("no bridge") << QStringList() << -1 << QVariant();
}

// The choice survives a restart: stored by name, chosen again from the settings.
void TestInterfaceList::choiceStored()
{
    QFETCH(QStringList, names);
    QFETCH(int, chosen);
    QFETCH(QVariant, stored);
    QTemporaryDir dir;
    IniSettings settings(dir.filePath(QStringLiteral("Settings.ini")));
    QComboBox box;
    InterfaceList list(names, &box);
    list.fill(QString());
    box.setCurrentIndex(chosen);
    // The tooltip is emptied first so the compare below proves that choose sets it to the stored
    // name.
    box.setToolTip(QString());
    list.choose(settings);
    QCOMPARE(settings.value(QStringLiteral("Interface")), stored);
    QCOMPARE(box.toolTip(), stored.toString());

    // A second list over a new box stands for the program after a restart: restoreChoice reads the
    // stored name and selects the same index again.
    QComboBox again;
    InterfaceList restored(names, &again);
    restored.restoreChoice(settings);
    QCOMPARE(again.currentIndex(), chosen);
}

void TestInterfaceList::noInterfaceHelp()
{
    QCOMPARE(InterfaceList::noInterfaceHelp(),
             QStringLiteral("Check that the interface cable is plugged in. On Linux your user must "
                            "be a member of the dialout group (see \"man corvatex-audit\")."));
}

QTEST_MAIN(TestInterfaceList)
#include "tst_interfacelist.moc"
