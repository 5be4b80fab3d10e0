/*
 * Tests the recent-files list kept in settings, the menu built from that list, and FileDrop, which
 * picks a single audit file out of a drag and hands it on. RecentFiles works on an IniSettings
 * object it is given, so most tests use a private file in a temporary directory. The menu test
 * instead fills the file at settingsFilePath and lets RecentFilesMenu pick the entries up when it
 * is rebuilt.
 */
#include "app/FileDrop.h"
#include "app/RecentFiles.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QtTest>

// The recent files in the settings and their menu, and what a drop onto the window may carry.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsTheNewestEight();
    void menuOffersThem();
    void dropCarries_data();
    void dropCarries();
    void dropIsHandedOnAfterwards();

private:
    // The file lives inside m_dir, so each run starts from a file that no earlier run has written.
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("s.ini")); }
    QTemporaryDir m_dir;
};

void TestRecentFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestRecentFiles::keepsTheNewestEight()
{
    IniSettings settings(settingsPath());
    // Ten adds, newest first, leave files 9 down to 2; the list holds eight, so 1 and 0 fall off.
    for (int i = 0; i < 10; ++i)
        RecentFiles::add(settings, QStringLiteral("/f/%1.caud").arg(i));
    // Opened again: to the front, once.
    RecentFiles::add(settings, QStringLiteral("/f/5.caud"));
    // Adding 5 again moves it from sixth place to the front: 5, 9, 8, 7, 6, 4, 3, 2, still eight
    // entries with no duplicate.
    QCOMPARE(RecentFiles::read(settings),
             QStringList({"/f/5.caud", "/f/9.caud", "/f/8.caud", "/f/7.caud", "/f/6.caud",
                          "/f/4.caud", "/f/3.caud", "/f/2.caud"}));
    RecentFiles::remove(settings, QStringLiteral("/f/9.caud"));
    QCOMPARE(RecentFiles::read(settings).size(), 7);
    QVERIFY(!RecentFiles::read(settings).contains(QStringLiteral("/f/9.caud")));
    // Stored for the next run.
    settings.sync();
    // A second IniSettings on the same path shows that the list reached the file, not just the
    // first object.
    QCOMPARE(RecentFiles::read(IniSettings(settingsPath())).first(), QStringLiteral("/f/5.caud"));
}

void TestRecentFiles::menuOffersThem()
{
    // Test mode of QStandardPaths points the standard locations at test directories, so this
    // test's writes stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    const QString there = m_dir.filePath(QStringLiteral("there.caud"));
    QFile file(there);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        IniSettings settings(settingsFilePath());
        // Clears entries that earlier runs left in that shared file, so only the two added below
        // are counted.
        settings.remove(QStringLiteral("RecentFiles"));
        RecentFiles::add(settings, m_dir.filePath(QStringLiteral("gone.caud")));
        RecentFiles::add(settings, there);
    }
    QWidget owner;
    RecentFilesMenu menu(&owner);
    menu.rebuild();
    QList<QAction*> entries;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            entries << action;
    }
    // Separators are skipped. The two entries come newest first, so there.caud leads and the
    // missing gone.caud follows, disabled.
    QCOMPARE(entries.size(), 2);
    // The entry shows only the file name; the signal below carries the full path.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("there.caud"));
    QVERIFY(entries.at(0)->isEnabled());
    QVERIFY(!entries.at(1)->isEnabled()); // a file no longer there
    QSignalSpy chosen(&menu, &RecentFilesMenu::fileChosen);
    entries.at(0)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), there);
}

void TestRecentFiles::dropCarries_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("file");
    // Only a single local file ending in .caud, in any letter case, is taken; anything else gives
    // an empty string.
    QTest::newRow("an audit file") << QList<QUrl>{QUrl::fromLocalFile("/d/a.caud")} << "/d/a.caud";
    QTest::newRow("upper-case suffix")
        << QList<QUrl>{QUrl::fromLocalFile("/d/A.CAUD")} << "/d/A.CAUD";
    QTest::newRow("another kind") << QList<QUrl>{QUrl::fromLocalFile("/d/a.pdf")} << "";
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile("/d/a.caud"),
                                              QUrl::fromLocalFile("/d/b.caud")}
                               << "";
    QTest::newRow("not local") << QList<QUrl>{QUrl("https://example.org/a.caud")} << "";
    QTest::newRow("nothing") << QList<QUrl>() << "";
}

void TestRecentFiles::dropCarries()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, file);
    QMimeData data;
    data.setUrls(urls);
    QCOMPARE(FileDrop::auditFile(&data), file);
}

void TestRecentFiles::dropIsHandedOnAfterwards()
{
    QWidget window;
    auto* drop = new FileDrop(&window);
    // Creating the FileDrop with the window as its parent turns on the window's acceptDrops.
    QVERIFY(window.acceptDrops());
    QSignalSpy dropped(drop, &FileDrop::fileDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/a.caud"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
    QVERIFY(event.isAccepted());
    // Not inside the drop: the file's questions must not hold up the program it came from.
    QCOMPARE(dropped.size(), 0);
    // QTRY_COMPARE keeps running the event loop until the signal arrives or a timeout passes.
    QTRY_COMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().first().toString(), QStringLiteral("/d/a.caud"));

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/a.txt"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &refused);
    // A drag that carries no audit file is refused already at the enter stage.
    QVERIFY(!refused.isAccepted());
}

QTEST_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
