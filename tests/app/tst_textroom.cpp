// Every text of the main window, its dialogs and the archive window has its room, in English,
// Italian and Spanish; the window fits a 1280x720 and a 1066x666 (1600x1000 at 150 %) screen
// with its interface list, the daylight-saving Set and the table's bottom in view.
//
// With CORVATEX_GRAB_DIR set, every window walked is also saved there as a picture.

#include "ArchiveTestData.h"
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/WindowFit.h"
#include "archive/Archive.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "dialogs/UsersLogDialog.h"
#include "gui/FileDialog.h"
#include "history/ArchiveWindow.h"
#include "history/UserNamesTab.h"
#include "support/FullAudit.h"
#include "support/TestHome.h"
#include "support/WorkerScript.h"
#include "update/AboutDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Strips mnemonic markers the way a button or label draws them, so widths are measured on the
// shown text. For example, "Save && &Exit" becomes "Save \x01 &Exit", then "Save \x01 Exit", then
// "Save & Exit".
QString plain(QString text)
{
    // A mnemonic's '&' takes no room; "&&" is one '&'.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // Every single '&' is removed here, after the "&&" pairs have been moved out of the way, so a
    // doubled '&' keeps one '&' on screen.
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Builds the path from the top window down to the widget, so a failure message shows where the
// text sits. Each step uses the object name, or the class name when the object is unnamed; for
// example, a window named main holding an unnamed label gives "main/QLabel".
QString where(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
    return path.join(QLatin1Char('/'));
}

// Measures each line separately and keeps the widest, because a '\n' breaks the line on screen.
// Empty text splits into one empty line and gives 0.
int linesWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The texts of one widget that do not fit, each as "where: text (needs N, has M)".
QStringList cutTexts(QWidget* w)
{
    QStringList cut;
    // Records a cut only when the needed width strictly exceeds the room, so a text that fits
    // exactly passes.
    const auto check = [&](const QString& text, int needed, int room) {
        if (needed > room)
            cut << QStringLiteral("%1: \"%2\" needs %3, has %4")
                       .arg(where(w), text)
                       .arg(needed)
                       .arg(room);
    };
    // The widget's own font and style are used, so a widget with its own font or stylesheet is
    // measured as it is drawn.
    const QFontMetrics fm = w->fontMetrics();
    QStyle* style = w->style();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        // Word-wrapped and rich-text labels are skipped, since their drawn width is not one plain
        // line per '\n'.
        if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
            return cut;
        // The label's margin is taken off both the left and the right of the contents rectangle;
        // the height is not checked.
        const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        check(text, linesWidth(fm, plain(text)), room.width());
    } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
        // Icon-only tool buttons show no text, so there is nothing to measure.
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return cut;
        // The style's own measure of text and icon, against the button's size.
        const QSize hint = tool->sizeHint();
        check(tool->text(), hint.width(), tool->width());
        check(tool->text(), hint.height(), tool->height());
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
        if (push->text().isEmpty())
            return cut;
        // An icon adds its width plus 4 pixels; with no icon the term is 0.
        const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
        // The needed width is the widest text line plus the icon term, two frame widths and a
        // further 4 pixels. It is compared against the button's current width, not its size hint.
        check(push->text(), linesWidth(fm, plain(push->text())) + icon + frame + 4, push->width());
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        // Check boxes and radio buttons are judged by their own size hint, which includes the
        // indicator, against their actual width.
        check(button->text(), button->sizeHint().width(), button->width());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // An untitled group box is not checked; otherwise the title needs its width plus 12
        // pixels.
        if (!group->title().isEmpty())
            check(group->title(), fm.horizontalAdvance(plain(group->title())) + 12, group->width());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->currentText().isEmpty())
            return cut;
        // The option is filled from the combo box so that the style returns the edit field it
        // draws, without the arrow and the frame. Only the current text is checked, not the other
        // items in the list.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option,
                                                  QStyle::SC_ComboBoxEditField, combo);
        check(combo->currentText(), fm.horizontalAdvance(combo->currentText()), field.width());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const int space = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            // For each tab, the text plus the style's horizontal tab spacing, minus 4 pixels, must
            // fit the tab's own rectangle.
            check(tabs->tabText(i), fm.horizontalAdvance(plain(tabs->tabText(i))) + space - 4,
                  tabs->tabRect(i).width());
        }
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
        // Vertical headers and hidden headers are left out.
        if (header->orientation() != Qt::Horizontal || !header->isVisible())
            return cut;
        const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Room for the sort arrow is counted only when an indicator is shown, and later only for
        // the section it sits on.
        const int arrow =
            header->isSortIndicatorShown()
                ? style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin
                : 0;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            // Header text is read from the model, not from the view, so it is the text the header
            // draws. It needs two margins plus the arrow when present.
            const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin +
                               (header->sortIndicatorSection() == i ? arrow : 0);
            check(text, needed, header->sectionSize(i));
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        // The widest cell of every column on show, all rows.
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            int widest = 0;
            QString widestText;
            for (int row = 0; row < table->rowCount(); ++row) {
                const QTableWidgetItem* item = table->item(row, column);
                // A missing item counts as width 0. Width can only exceed widest for a real item,
                // so item is never null when the branch below is taken.
                const int width = item ? fm.horizontalAdvance(item->text()) : 0;
                if (width > widest) {
                    widest = width;
                    widestText = item->text();
                }
            }
            // A column whose cells are all empty or missing is skipped. Otherwise the widest cell
            // plus 8 pixels must fit the column width.
            if (widest > 0)
                check(widestText, widest + 8, table->columnWidth(column));
        }
    }
    return cut;
}

// Checks top and every descendant widget, collecting each cut text and each pair of overlapping
// buttons. The result is empty when everything fits.
QStringList walk(QWidget* top)
{
    QStringList cut;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : qAsConst(widgets)) {
        // Widgets hidden relative to top are skipped, which is why a tab widget's inactive pages
        // must be walked on their own. Direct children of a scroll area are skipped as well.
        if (!w->isVisibleTo(top) || qobject_cast<QScrollArea*>(w->parentWidget()))
            continue;
        cut << cutTexts(w);
        // A button laid over its neighbour hides part of its words as surely as a narrow one.
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            for (QObject* o : w->parentWidget()->children()) {
                auto* other = qobject_cast<QAbstractButton*>(o);
                // Buttons are compared only with siblings under the same parent, so their
                // geometries share one coordinate system. The pointer order check reports each
                // overlapping pair once, not twice.
                if (other && other != button && other->isVisibleTo(top) &&
                    button->geometry().intersects(other->geometry()) && button < other)
                    cut << QStringLiteral("\"%1\" overlaps \"%2\"")
                               .arg(button->text(), other->text());
            }
        }
    }
    return cut;
}

// One pass may post further events, such as layout requests after a resize. Three passes let those
// follow-ups run as well before anything is measured.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Does nothing unless the environment variable is set. The file name is name plus ".png" inside
// that directory, and an existing file of that name is overwritten.
void grabIfAsked(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("CORVATEX_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Whether child is inside window's visible area: whole, not cut by the window's edge.
bool wholeInView(QWidget* window, QWidget* child)
{
    // The child's top-left corner is mapped into window coordinates. A child pushed past the
    // bottom or right edge, even by one pixel, fails the containment test, as does one hidden
    // relative to the window.
    const QRect rect(child->mapTo(window, QPoint(0, 0)), child->size());
    return child->isVisibleTo(window) && window->rect().contains(rect);
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase first. Each xxx_data slot
// supplies the rows for the slot of the same name.
class TestTextRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();
    void dialogs_data();
    void dialogs();
    void progressDialogs_data();
    void progressDialogs();
    void archiveWindow_data();
    void archiveWindow();
    void fitsScreen_data();
    void fitsScreen();
    void defaultSize_data();
    void defaultSize();

private:
    void openFullAudit(MainWindow& window);

    // Entered in initTestCase. The settings file, the audit file and the per-language databases
    // are all written inside it.
    TestHome m_home;
    // Path of the full audit written in initTestCase; openFullAudit reads it for every main-window
    // row.
    QString m_audit;
};

// Runs once before all rows. It fails early if either compiled catalogue is missing, since every
// Italian and Spanish row needs them.
void TestTextRoom::initTestCase()
{
    QVERIFY(m_home.enter());
    // CORVATEX_PORTS is removed from the environment for the whole test program.
    qunsetenv("CORVATEX_PORTS");
    LanguageSwitch::setTranslationsDir(QStringLiteral(CORVATEX_BIN_DIR));
    QVERIFY(QFile::exists(QStringLiteral(CORVATEX_BIN_DIR "/audit_it.qm")));
    QVERIFY(QFile::exists(QStringLiteral(CORVATEX_BIN_DIR "/audit_es.qm")));
    // The audit is written from the example file under CORVATEX_TEST_DATA; mainWindow expects the
    // result to fill 5666 table rows.
    m_audit = m_home.filePath(QStringLiteral("full.caud"));
    QVERIFY(
        writeFullAudit(QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud"), m_audit));
    // The full audit type shows every event.
    IniSettings(settingsFilePath()).setValue(QStringLiteral("AuditType"), 0);
}

// FileDialog is given m_audit before the open handler runs, and settle then lets the opened file
// reach the widgets before anything is measured.
void TestTextRoom::openFullAudit(MainWindow& window)
{
    FileDialog::setNextFileName(m_audit);
    window.on_buttonOpen_clicked();
    settle();
}

// Each language gets one row per size, and the sizes are the same two that fitsScreen_data names
// 1280x720 and 1066x666.
void TestTextRoom::mainWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    for (const char* language : {"en", "it", "es"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 1266x650").arg(QLatin1String(language))))
            << QString::fromLatin1(language) << QSize(1266, 650);
        QTest::newRow(qPrintable(QStringLiteral("%1 1060x610").arg(QLatin1String(language))))
            << QString::fromLatin1(language) << QSize(1060, 610);
    }
}

// Opens the audit in the chosen language and size, then walks the whole window and each further
// tab for texts without room.
void TestTextRoom::mainWindow()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    MainWindow window;
    // The language is loaded before the tables are set up and is switched again after the window
    // is shown, through the same handler the language menu uses.
    window.loadLanguage(language);
    window.setUpTables();
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (language == QLatin1String("it"))
        window.onLangIt();
    else if (language == QLatin1String("es"))
        window.onLangEs();
    else
        window.onLangEn();
    openFullAudit(window);
    // The corrected dates show too.
    window.on_pushButton_clicked();
    settle();
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    // The corrected-dates step keeps the full audit loaded; a different row count means the audit
    // did not load as expected.
    QCOMPARE(table->rowCount(), 5666);
    const QString name =
        QStringLiteral("main-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
    grabIfAsked(&window, name);
    QStringList cut = walk(&window);
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    // Tab 0 was already covered by the walk of the whole window. Tabs on pages that are not
    // current are hidden, so each further tab is made current and walked on its own.
    for (int tab = 1; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        settle();
        grabIfAsked(&window, name + QStringLiteral("-tab%1").arg(tab));
        cut << walk(tabs->currentWidget());
    }
    // English is restored before the verdict, because a failing QVERIFY2 returns at once and later
    // rows must not inherit this language.
    window.onLangEn();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextRoom::dialogs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dialog");
    for (const char* language : {"en", "it", "es"}) {
        for (const char* dialog : {"settings", "selectLock", "about", "userNames"})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(dialog))))
                << QString::fromLatin1(language) << QString::fromLatin1(dialog);
    }
}

// The language is switched through a local LanguageSwitch before the dialog is built. Each dialog
// is then shown, walked, and English reloaded before the verdict.
void TestTextRoom::dialogs()
{
    QFETCH(QString, language);
    QFETCH(QString, dialog);
    LanguageSwitch languages;
    languages.load(language);
    std::unique_ptr<QDialog> shown;
    // count and onlyNew are handed to SelectLockDialog by address. They are declared before shown,
    // so they outlive the dialog, which is destroyed first.
    int count = 0;
    bool onlyNew = false;
    if (dialog == QLatin1String("settings"))
        shown = std::make_unique<SettingsDialog>();
    else if (dialog == QLatin1String("selectLock"))
        shown = std::make_unique<SelectLockDialog>(nullptr, &count, &onlyNew);
    else if (dialog == QLatin1String("userNames"))
        shown = std::make_unique<UserNamesDialog>(
            m_home.filePath(QStringLiteral("names-%1.sqlite").arg(language)));
    else
        shown = std::make_unique<AboutDialog>();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    settle();
    grabIfAsked(shown.get(), QStringLiteral("dialog-%1-%2").arg(dialog, language));
    const QStringList cut = walk(shown.get());
    // English is reloaded before the verdict, so a failure here does not leave later rows in this
    // language.
    languages.load(QStringLiteral("en"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextRoom::progressDialogs_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dialog");
    for (const char* language : {"en", "it", "es"}) {
        // The key dialogs share the download dialog's widgets.
        for (const char* dialog : {"download", "usersLog"})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(dialog))))
                << QString::fromLatin1(language) << QString::fromLatin1(dialog);
    }
}

// Shows a download or users-log dialog held in its first state by a stalled link, walks it, then
// cancels it and releases the link.
void TestTextRoom::progressDialogs()
{
    QFETCH(QString, language);
    QFETCH(QString, dialog);
    LanguageSwitch languages;
    languages.load(language);
    // A keypad or programmer that does not answer: the dialog stays in its first state while it
    // is walked, its longest texts put in by hand.
    WorkerScript::Script script;
    std::atomic_bool reached{false};
    QSemaphore released;
    // Only the write numbered 0 stalls. The callback blocks on the semaphore until the test thread
    // releases it, so it must run off the test thread, or the test would never get past
    // QTRY_VERIFY.
    script.bridge.onWrite = [&](int n) {
        if (n != 0)
            return;
        reached = true;
        released.acquire();
    };
    // store, usersLog and the script are declared before shown. Their addresses are held by the
    // dialog, so they stay alive until shown is destroyed.
    AuditStore store;
    UsersLogBuffer usersLog{};
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("download")) {
        auto download = std::make_unique<DownloadAuditDialog>(
            nullptr, 0, QStringLiteral("sim - 0"), &store.keypadInfoBlock, &store.lockIdentityBlock,
            &store.lockStatusBlock, &store.lockConfigBlock, &store.eventRecordBuffer,
            &store.timeChangeBlock, 0, QString(), script.bridge);
        download->onEventsReceived(5666);
        shown = std::move(download);
    } else {
        shown = std::make_unique<UsersLogDialog>(nullptr, 0, QStringLiteral("sim - 0"), &usersLog,
                                                 script.bridge);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // QTRY_VERIFY keeps processing events until the link has reached the stalled write, so the
    // dialog is walked in that state and not earlier.
    QTRY_VERIFY(reached);
    settle();
    grabIfAsked(shown.get(), QStringLiteral("progress-%1-%2").arg(dialog, language));
    const QStringList cut = walk(shown.get());
    // The dialog is cancelled while the write is still blocked. The semaphore is released only
    // after this, and the link must report closed before the dialog is destroyed.
    if (auto* cancel = shown->findChild<QPushButton*>(QStringLiteral("buttonCancel")))
        cancel->click();
    else
        shown->close();
    released.release();
    QTRY_VERIFY(script.linkClosed());
    // The dialog is destroyed only after the link has closed.
    shown.reset();
    languages.load(QStringLiteral("en"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TestTextRoom::archiveWindow_data()
{
    QTest::addColumn<QString>("language");
    for (const char* language : {"en", "it", "es"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Builds a small archive in the chosen language, opens it in ArchiveWindow, and walks the history
// tab, the Users tab and the tab that searches over every lock.
void TestTextRoom::archiveWindow()
{
    QFETCH(QString, language);
    LanguageSwitch languages;
    languages.load(language);
    // A separate database file for each language keeps the rows from sharing data.
    const QString location = m_home.filePath(QStringLiteral("archive-%1.sqlite").arg(language));
    {
        // A lock with a history and a named user: the columns and lists as a reader meets them.
        Archive archive(location);
        // The inner block ends the Archive object's lifetime before ArchiveWindow opens the same
        // file.
        const auto store = ArchiveTestData::lockStore(
            QStringLiteral("SN0042"), ArchiveTestData::audit(ArchiveTestData::tokens(400, 0)));
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
        UserNames names;
        names.set(1, UserName{QStringLiteral("Anna Rossi"), QString()});
        QVERIFY(archive.setUserNames(QStringLiteral("SN0042"), names));
    }
    // loadArchive must succeed before the window is shown; otherwise its error string becomes the
    // failure message.
    ArchiveWindow window(location, QString());
    const ArchiveOutcome outcome = window.loadArchive();
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errorString));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settle();
    grabIfAsked(&window, QStringLiteral("archive-%1").arg(language));
    QStringList cut = walk(&window);
    // It fits a 1920 x 1080 laptop at 150 % (1280 x 720, less a panel and a title bar).
    QVERIFY2(window.minimumSizeHint().width() <= 1266 && window.minimumSizeHint().height() <= 650,
             qPrintable(QStringLiteral("%1 x %2")
                            .arg(window.minimumSizeHint().width())
                            .arg(window.minimumSizeHint().height())));
    // The Users tab beside the history.
    window.tabs()->setCurrentIndex(1);
    settle();
    grabIfAsked(&window, QStringLiteral("archive-users-%1").arg(language));
    cut << walk(window.tabs()->currentWidget());
    // The search over every lock: its row of filters and buttons.
    window.tabs()->setCurrentIndex(2);
    settle();
    grabIfAsked(&window, QStringLiteral("archive-all-%1").arg(language));
    cut << walk(window.tabs()->currentWidget());
    languages.load(QStringLiteral("en"));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// Each row gives a window size and the least number of whole table rows that must be in view at
// that size.
void TestTextRoom::fitsScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rows");
    // The default size on a large screen; a 1920x1080 laptop at 150 %: 1280x720 less a panel
    // and a title bar; 1600x1000 at 150 %. Rows: whole ones in view.
    QTest::newRow("default") << WindowFit::preferred - QSize(0, WindowFit::frameAllowance) << 15;
    QTest::newRow("1280x720") << QSize(1266, 650) << 13;
    QTest::newRow("1066x666") << QSize(1060, 610) << 8;
}

// Checks that the main window can take the given size, keeps the key controls and the status bar
// whole, and shows enough table rows.
void TestTextRoom::fitsScreen()
{
    QFETCH(QSize, size);
    QFETCH(int, rows);
    MainWindow window;
    // The minimum size hint and the explicit minimums are checked separately, since either one
    // could stop resize from shrinking the window to size.
    const QSize least = window.minimumSizeHint();
    QVERIFY2(least.width() <= size.width() && least.height() <= size.height(),
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    QVERIFY(window.minimumWidth() <= size.width());
    QVERIFY(window.minimumHeight() <= size.height());
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openFullAudit(window);
    // Confirms that the window kept the requested size after the audit was opened, rather than
    // growing to fit its contents.
    QCOMPARE(window.size(), size);
    for (const char* name : {"comboBox", "buttonRefresh", "pushButton", "tableWidget", "searchEdit",
                             "rangeFrom", "rangeTo"}) {
        auto* child = window.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(child && wholeInView(&window, child), name);
    }
    QVERIFY(wholeInView(&window, window.statusBar()));
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    // Whole rows: the last one may be cut by the bottom edge. Counted with the desktop's usual
    // font (9 points at 96 dpi: rows of 20 pixels at most); the offscreen platform's fonts are
    // larger.
    if (table->rowHeight(0) > 20)
        QSKIP("row count needs the desktop's font size");
    // Subtracts the top row's index from the index of the row under the viewport's last pixel. If
    // rows 0 to 13 touch the viewport, this gives 13: rows 0 to 12 are whole and row 13 may be
    // cut.
    const int shown = table->rowAt(table->viewport()->height() - 1) - table->rowAt(0);
    QVERIFY2(shown >= rows, qPrintable(QString::number(shown)));
}

// Each row maps an available screen area to the size WindowFit::defaultSize must return. In the
// three smaller cases, the expected height is 40 below the available height.
void TestTextRoom::defaultSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("large screen") << QSize(1920, 1050) << WindowFit::preferred;
    QTest::newRow("1280x720 at 150 %") << QSize(1280, 690) << QSize(1180, 650);
    QTest::newRow("1600x1000 at 150 %") << QSize(1066, 640) << QSize(1066, 600);
    QTest::newRow("tiny") << QSize(600, 400) << QSize(600, 360);
    // An invalid, empty QSize falls back to the preferred size.
    QTest::newRow("none") << QSize() << WindowFit::preferred;
}

void TestTextRoom::defaultSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(WindowFit::defaultSize(available), expected);
}

QTEST_MAIN(TestTextRoom)
#include "tst_textroom.moc"
