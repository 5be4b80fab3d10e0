/*
 * Drives the main window from end to end: its layout, menus, shortcuts and images; opening, saving
 * and refusing audit files; the daylight-saving panel, the filters and the exports; the settings
 * dialog; the language switch; and what survives a restart. Fixtures are built in memory by
 * lockFixture, written with AuditFile into a private home, and opened through the FileDialog and
 * MessageBox hooks. Those hooks supply the next file name and answer and record every box shown,
 * so no real dialog waits on a user. init deletes the settings file and clears the hooks before
 * each test, so every window starts as on a first run. Translations come from an empty folder, so
 * every text is the source English.
 */
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/WindowFit.h"
#include "audit/AuditFile.h"
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"
#include "audit/IniSettings.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "dialogs/SelectLockDialog.h"
#include "export/AuditReport.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/EventRecords.h"
#include "support/TestHome.h"
#include "widgets/QCheckList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// The eight daylight-saving combo boxes. dstKeys holds the setting key for each, in the same
// order, so settingsSurviveRestart can pair a box with its key by index.
const char* const dstListNames[] = {"comboBoxFrom",   "comboBoxTo",        "comboBoxFromDay",
                                    "comboBoxToDay",  "comboBoxFromMonth", "comboBoxToMonth",
                                    "comboBoxAddSub", "comboBoxHours"};
const char* const dstKeys[] = {"From",      "To",      "FromDay", "ToDay",
                               "FromMonth", "ToMonth", "AddSub",  "Hours"};

// Finds a descendant by object name; Qt's findChild gives null when none has that name.
template <typename T> T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

QStringList headerTexts(QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

// A cell with no item reads as an empty string, so rows with gaps still compare as lists of equal
// length.
QStringList rowTexts(QTableWidget* table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return texts;
}

// A small lock audit: three events, a master, two users, identity and versions.
std::unique_ptr<AuditStore> lockFixture()
{
    auto store = std::make_unique<AuditStore>();
    // Marks the store as a lock audit.
    store->auditFromLock = true;
    putRecord(*store, 0, {21, 3, 21, 10, 30, 0}, 5, 7); // Bolt open, User 07
    putRecord(*store, 1, {21, 3, 21, 10, 29, 0}, 1, 7); // Valid code
    putRecord(*store, 2, {21, 3, 20, 9, 0, 15}, 17, 2); // User installed
    store->lockConfigBlock[0] = 0x60;                   // user 1: installed, code and key
    store->lockConfigBlock[1] = 0x0D;                   // user 2: deleted, code only
    store->lockConfigBlock[40] = 0x05;                  // master: installed, code only
    // Copied at fixed offsets into the identity block; openLockAudit expects them back as serial
    // "12345678", name "SAFE01" and version "2.10", so the window drops the trailing "\r\n" from
    // the serial.
    const QByteArray identity = QByteArrayLiteral("12345678\r\n");
    std::copy(identity.begin(), identity.end(), store->lockIdentityBlock.begin() + 6);
    const QByteArray name = QByteArrayLiteral("SAFE01");
    std::copy(name.begin(), name.end(), store->lockIdentityBlock.begin() + 16);
    const QByteArray version = QByteArrayLiteral("2.10");
    std::copy(version.begin(), version.end(), store->lockIdentityBlock.begin() + 24);
    // Read back by openLockAudit as keypad version "1.05".
    store->keypadInfoBlock[3] = 1;
    store->keypadInfoBlock[4] = 5;
    // Shown in labelDlDate2 as "22/03/2021 08.15.30" with the default formats.
    store->lockInfo.downloadPcTime = QDateTime(QDate(2021, 3, 22), QTime(8, 15, 30));
    return store;
}

// Runs `action` on the next modal dialog of type T once it is shown.
template <typename T> void onModalDialog(std::function<void(T*)> action)
{
    // The action cannot run after the call that opens the dialog, because a modal dialog's exec
    // does not return until it closes. A 10 ms timer is polled inside the dialog's own event loop
    // instead. It stops and deletes itself on the first match, so the action runs once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndCommandRow_data();
    void windowAndCommandRow();
    void tabsTablesAndPanels();
    void menus();
    void keyboardCommands();
    void images_data();
    void images();
    void firstStartDefaults();
    void openLockAudit();
    void saveAndReopen();
    void daylightSavingAndFilters();
    void corruptFile();
    void noInterface_data();
    void noInterface();
    void commandsWithInterface();
    void settingsSurviveRestart();
    void settingsDialogDefaults();
    void settingsDialogStores_data();
    void settingsDialogStores();
    void settingsRedrawInNewFormat();
    void startupLanguage_data();
    void startupLanguage();
    void italianWithoutTranslations();
    void oversizeGeometryIsShrunk();
    void displaySettingsOutOfRange_data();
    void displaySettingsOutOfRange();
    void openRefusesWhatIsNotAFile_data();
    void openRefusesWhatIsNotAFile();

private:
    QString settingsFile() const { return settingsFilePath(); }
    // The primary screen's available area, the bound that restored window sizes are checked
    // against.
    static QSize availableSize()
    {
        return QGuiApplication::primaryScreen()->availableGeometry().size();
    }
    QString saveFixture(const AuditStore& store, const QString& name);
    void openFile(MainWindow& window, const QString& fileName);

    TestHome m_home;
    // An empty folder given to LanguageSwitch in initTestCase, so no translation ever loads and
    // every expected text is the English source.
    QTemporaryDir m_noTranslations;
};

void TestMainWindow::initTestCase()
{
    // A home of our own, so that no other test program shares the settings file.
    QVERIFY(m_home.enter());
    qunsetenv("CORVATEX_PORTS");
    LanguageSwitch::setTranslationsDir(m_noTranslations.path());
}

void TestMainWindow::init()
{
    // Removing the settings file makes each test's first MainWindow behave as on a first start,
    // whatever an earlier test stored.
    QFile::remove(settingsFile());
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

void TestMainWindow::cleanup()
{
    // Nothing may be left waiting for a box that never came.
    qunsetenv("CORVATEX_PORTS");
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

// Writes the store under the private home and returns the full name, or an empty name when the
// save fails, which openLockAudit checks for.
QString TestMainWindow::saveFixture(const AuditStore& store, const QString& name)
{
    const QString fileName = m_home.filePath(name);
    AuditFile file;
    if (!file.save(fileName, store, QStringLiteral("label")))
        return QString();
    return fileName;
}

// The hook hands the name to the next open dialog, so on_buttonOpen_clicked reads it without
// showing one. An empty name stands for a cancelled dialog, as corruptFile uses.
void TestMainWindow::openFile(MainWindow& window, const QString& fileName)
{
    FileDialog::setNextFileName(fileName);
    window.on_buttonOpen_clicked();
}

void TestMainWindow::windowAndCommandRow_data()
{
    // Per button: its object name, its text with the & mnemonic, and whether it opens its menu as
    // soon as it is pressed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("instantMenu");
    QTest::newRow("new") << "buttonNew"
                         << "&New" << false;
    QTest::newRow("save") << "buttonSave"
                          << "&Save..." << false;
    QTest::newRow("open") << "buttonOpen"
                          << "&Open..." << false;
    QTest::newRow("export") << "buttonExport"
                            << "&Export Audit" << true;
    QTest::newRow("write key") << "buttonWriteDallas"
                               << "&Create Dallas\naudit key" << false;
    QTest::newRow("read key") << "buttonReadDallas"
                              << "&Read Dallas\naudit key" << false;
    QTest::newRow("download") << "btnDownlad"
                              << "&Download" << true;
    QTest::newRow("archive") << "buttonArchive"
                             << "Arc&hive" << false;
    QTest::newRow("settings") << "btnSettings"
                              << "Se&ttings" << false;
    QTest::newRow("language") << "btnLanguage"
                              << "&Language" << true;
    QTest::newRow("about") << "buttonAbout"
                           << "&About" << false;
}

void TestMainWindow::windowAndCommandRow()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, instantMenu);

    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvatex Audit"));
    // Fits 1600x1000 at 150 % (1066x666 less the title bar).
    QVERIFY(window.minimumSizeHint().width() <= 1060);
    QVERIFY(window.minimumSizeHint().height() <= 610);
    QVERIFY(!window.windowIcon().isNull());

    auto* button = window.findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // At least 75 wide, wider when the words need it.
    QCOMPARE(button->minimumWidth(), 75);
    QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->popupMode() == QToolButton::InstantPopup, instantMenu);
    // Open and Archive keep their click; their arrows hold the recent files, and the archive's
    // entries for the lock on show.
    QCOMPARE(button->menu() != nullptr, instantMenu || name == QLatin1String("buttonOpen") ||
                                            name == QLatin1String("buttonArchive"));
    QVERIFY(!button->toolTip().isEmpty());

    auto* label = child<QLabel>(&window, "label");
    QCOMPARE(label->size(), QSize(32, 32));
    QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    // The interface combo box keeps a fixed width of 124.
    QCOMPARE(child<QComboBox>(&window, "comboBox")->width(), 124);
    auto* refresh = child<QToolButton>(&window, "buttonRefresh");
    // The refresh button shows only its icon.
    QVERIFY(refresh->text().isEmpty());
    QCOMPARE(refresh->iconSize(), QSize(25, 25));
}

void TestMainWindow::tabsTablesAndPanels()
{
    MainWindow window;
    auto* tabs = child<QTabWidget>(&window, "tabWidget");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Events"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Configuration"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Users"));
    QCOMPARE(tabs->currentIndex(), 0);

    auto* events = child<QTableWidget>(&window, "tableWidget");
    // Column 3 holds the dates after the daylight-saving correction; it stays hidden until a
    // correction is set.
    QCOMPARE(headerTexts(events),
             QStringList({"#", "Device", "Date", "Date with DST", "User", "Event", "Event ID"}));
    // Every column as wide as its header at least (EventColumns has the details).
    for (int c : {0, 1, 4, 5, 6})
        QVERIFY(events->columnWidth(c) >
                events->fontMetrics().horizontalAdvance(events->horizontalHeaderItem(c)->text()));
    // The date columns are at least 150 wide, more when the font needs it.
    const int dateWidth = events->columnWidth(2);
    QVERIFY(dateWidth >= 150);
    QVERIFY(events->isColumnHidden(3));
    // The hidden corrected-date column is shown just long enough to read its width, which must
    // equal the date column's, and then hidden again.
    events->setColumnHidden(3, false);
    QCOMPARE(events->columnWidth(3), dateWidth);
    events->setColumnHidden(3, true);
    QVERIFY(events->horizontalHeader()->stretchLastSection());
    QVERIFY(!events->verticalHeader()->isVisible());
    QCOMPARE(events->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(events->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(events->selectionMode(), QAbstractItemView::ExtendedSelection);

    auto* users = child<QTableWidget>(&window, "tableWidget_2");
    QCOMPARE(headerTexts(users), QStringList({"User", "Status", "Opening mode"}));
    QCOMPARE(users->columnWidth(0), 150);
    QCOMPARE(users->columnWidth(1), 150);
    QCOMPARE(users->columnWidth(2), 250);
    QVERIFY(!users->horizontalHeader()->stretchLastSection());

    QCOMPARE(child<QGroupBox>(&window, "groupBox")->title(), QStringLiteral("Informations"));
    QCOMPARE(child<QGroupBox>(&window, "groupBox_2")->title(), QStringLiteral("Configuration"));
    QCOMPARE(child<QGroupBox>(&window, "groupBox_3")->title(),
             QStringLiteral("Daylight saving time"));
    QCOMPARE(child<QGroupBox>(&window, "groupBox_4")->title(), QStringLiteral("Filters"));
    QVERIFY(child<QWidget>(child<QGroupBox>(&window, "groupBox_4"), "widget"));
    QCOMPARE(child<QPushButton>(&window, "pushButton")->text(), QStringLiteral("Set"));

    // Every value label of the panels exists, with its caption beside it.
    const QVector<PanelField> fields = informationPanelFields(AuditStore(), 0, 0);
    // An empty store still gives all 24 fields. Each field's objectName must name a QLabel, and
    // the same name with "Caption" added must name its caption, showing field.caption.
    QCOMPARE(fields.size(), 24);
    for (const PanelField& field : fields) {
        QVERIFY2(window.findChild<QLabel*>(field.objectName), qPrintable(field.objectName));
        auto* caption = window.findChild<QLabel*>(field.objectName + QStringLiteral("Caption"));
        QVERIFY2(caption, qPrintable(field.objectName));
        QCOMPARE(caption->text(), field.caption);
    }

    // The "From" list has five entries and "Last" at index 4. The hours run in half-hour steps
    // written with a comma, so index 2 is one hour and index 4 two.
    QCOMPARE(child<QComboBox>(&window, "comboBoxFrom")->count(), 5);
    QCOMPARE(child<QComboBox>(&window, "comboBoxFrom")->itemText(4), QStringLiteral("Last"));
    QCOMPARE(child<QComboBox>(&window, "comboBoxToDay")->itemText(0), QStringLiteral("Sunday of"));
    QCOMPARE(child<QComboBox>(&window, "comboBoxToMonth")->itemText(11),
             QStringLiteral("December"));
    QCOMPARE(child<QComboBox>(&window, "comboBoxAddSub")->itemText(1), QStringLiteral("Subtract"));
    auto* hours = child<QComboBox>(&window, "comboBoxHours");
    QCOMPARE(QStringList({hours->itemText(0), hours->itemText(1), hours->itemText(2),
                          hours->itemText(3), hours->itemText(4)}),
             QStringList({"0", "0,5", "1", "1,5", "2"}));
}

void TestMainWindow::menus()
{
    MainWindow window;
    const struct
    {
        const char* button;
        QStringList texts;
    } expected[] = {
        {"btnDownlad", {"Audit", "Users log"}},
        {"btnLanguage", {"Italiano", "English", "Espa\u00f1ol"}},
        {"buttonExport", {"Export to Pdf", "Export to Excel"}},
    };
    for (const auto& entry : expected) {
        QMenu* menu = child<QToolButton>(&window, entry.button)->menu();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            QVERIFY(!action->icon().isNull());
            // Only the language menu's actions are checkable, so the chosen language shows a tick.
            QCOMPARE(action->isCheckable(), QByteArray(entry.button) == "btnLanguage");
        }
        QCOMPARE(texts, entry.texts);
    }
}

void TestMainWindow::keyboardCommands()
{
    MainWindow window;
    const struct
    {
        const char* name;
        QKeySequence keys;
    } expected[] = {{"shortcutOpen", QKeySequence("Ctrl+O")},
                    {"shortcutSave", QKeySequence("Ctrl+S")},
                    {"shortcutPrint", QKeySequence("Ctrl+P")},
                    {"shortcutRefresh", QKeySequence("F5")}};
    for (const auto& entry : expected) {
        auto* action = window.findChild<QAction*>(QLatin1String(entry.name));
        QVERIFY2(action, entry.name);
        QCOMPARE(action->shortcut(), entry.keys);
        // Each shortcut action must be added to the window itself for its keys to reach it.
        QVERIFY(window.actions().contains(action));
    }

    // Ctrl+O opens, Ctrl+S saves, and both dialogs then start in the folder last used.
    auto fixture = lockFixture();
    const QString fileName = saveFixture(*fixture, QStringLiteral("keys.caud"));
    FileDialog::setNextFileName(fileName);
    window.findChild<QAction*>(QStringLiteral("shortcutOpen"))->trigger();
    // The three events of the fixture show after Ctrl+O.
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 3);
    QCOMPARE(FileDialog::lastFolder(), QFileInfo(fileName).absolutePath());

    QTemporaryDir elsewhere;
    // The name has no extension; the save adds ".caud", as the check below expects.
    const QString copy = elsewhere.filePath(QStringLiteral("copy"));
    FileDialog::setNextFileName(copy);
    // Answers a box in case the save shows one.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    window.findChild<QAction*>(QStringLiteral("shortcutSave"))->trigger();
    QVERIFY(QFileInfo::exists(copy + QStringLiteral(".caud")));
    QCOMPARE(FileDialog::lastFolder(), QFileInfo(copy).absolutePath());
}

void TestMainWindow::images_data()
{
    QTest::addColumn<QString>("path");
    // One row per image resource, named after its file.
    for (const char* name : {"LogoQuellmark.ico",
                             "Logo.png",
                             "new_page-128.png",
                             "Save.png",
                             "Open.png",
                             "if_export_32403.png",
                             "build-256.png",
                             "down-256.png",
                             "down-red.png",
                             "Settings.png",
                             "Select-language-256.png",
                             "Information.png",
                             "Flash Disk.png",
                             "Refresh.png",
                             "Archive.png",
                             "page_table_32.png",
                             "users_32.png",
                             "Italy.png",
                             "United Kingdom.png",
                             "Spain.png",
                             "if_pdf_272705.png",
                             "if_excel_272703.png",
                             "Delete.png"})
        QTest::newRow(name) << QStringLiteral(":/Resources/") + QLatin1String(name);
}

void TestMainWindow::images()
{
    QFETCH(QString, path);
    MainWindow window; // registers the images
    QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    // Each image must have decoded to a real picture, at least 16 pixels wide.
    QVERIFY(image.width() >= 16);
}

void TestMainWindow::firstStartDefaults()
{
    MainWindow window;
    // The constructor creates the settings folder even before anything is stored.
    QVERIFY(QFileInfo(QFileInfo(settingsFile()).path()).isDir());
    QCOMPARE(QFileInfo(settingsFile()).dir().dirName(), QStringLiteral("CorvatexAudit"));
    // With no stored geometry the size comes from WindowFit for the primary screen.
    QCOMPARE(window.size(), WindowFit::onPrimaryScreen());
    for (const char* name : dstListNames)
        QCOMPARE(child<QComboBox>(&window, name)->currentIndex(), 0);
    QCOMPARE(window.language(), QStringLiteral("en"));
    QVERIFY(window.findChild<QAction*>("actionEnglish")->isChecked());
    // The first start writes Language as 1, English, and checks the English action.
    QCOMPARE(readSettingInt(QStringLiteral("Language"), -1), 1);
    // The raw blocks start zeroed and the lists empty.
    const AuditStore& store = window.auditStore();
    QVERIFY(std::all_of(store.lockIdentityBlock.begin(), store.lockIdentityBlock.end(),
                        [](quint8 b) { return b == 0; }));
    QVERIFY(store.displayedEvents.isEmpty());
    // No key image has been prepared yet.
    QCOMPARE(window.preparedDallasBlocks(), 0);
}

void TestMainWindow::openLockAudit()
{
    auto fixture = lockFixture();
    const QString fileName = saveFixture(*fixture, QStringLiteral("lock.caud"));
    QVERIFY(!fileName.isEmpty());

    MainWindow window;
    openFile(window, fileName);
    // An answered box here means the open failed, so their texts are printed on failure.
    QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
             qPrintable(MessageBox::answeredBoxes().join('\n')));

    // What the window shows is what the decoders make of the same blocks.
    decodeLockRecords(*fixture);
    decodeLockInfo(*fixture);
    mergeEvents(*fixture);
    // Audit type 1 is the default that settingsDialogStores sees written on Ok, so the fixture is
    // narrowed the same way as the window's copy.
    applyAuditType(*fixture, 1);

    auto* events = child<QTableWidget>(&window, "tableWidget");
    QCOMPARE(events->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        AuditEvent event = fixture->displayedEvents[row];
        // The window fills the first column with the 1-based row number, and eventRowTexts takes
        // that column from text, so the text is set to the row number before comparing.
        event.text = QString::number(row + 1);
        QCOMPARE(rowTexts(events, row), eventRowTexts(event, 0, 0));
    }
    const QStringList first = rowTexts(events, 0);
    QCOMPARE(first[0], QStringLiteral("1"));
    QCOMPARE(first[1], QStringLiteral("Lock"));
    // Default formats: day/month/year, with dots between hours, minutes and seconds.
    QCOMPARE(first[2], QStringLiteral("21/03/2021 10.30.00"));
    QCOMPARE(first[4], QStringLiteral("User 07"));
    QCOMPARE(first[5], QStringLiteral("Bolt open"));
    QCOMPARE(first[6], QStringLiteral("5"));
    QCOMPARE(rowTexts(events, 2)[5], QStringLiteral("User installed"));

    for (const PanelField& field : informationPanelFields(*fixture, 0, 0))
        QCOMPARE(child<QLabel>(&window, qPrintable(field.objectName))->text(), field.value);
    QCOMPARE(child<QLabel>(&window, "labelLockSN")->text(), QStringLiteral("12345678"));
    QCOMPARE(child<QLabel>(&window, "labelLockName")->text(), QStringLiteral("SAFE01"));
    QCOMPARE(child<QLabel>(&window, "labelLockVersion")->text(), QStringLiteral("2.10"));
    QCOMPARE(child<QLabel>(&window, "labelKeypadVersion")->text(), QStringLiteral("1.05"));
    QCOMPARE(child<QLabel>(&window, "labelActiveConfiguration")->text(),
             QStringLiteral("Pre-Setup"));
    QCOMPARE(child<QLabel>(&window, "labelDlDate")->text(), QStringLiteral("21/03/2021 10.30.00"));
    QCOMPARE(child<QLabel>(&window, "labelDlDate2")->text(), QStringLiteral("22/03/2021 08.15.30"));

    auto* users = child<QTableWidget>(&window, "tableWidget_2");
    QCOMPARE(users->rowCount(), 3);
    // Master comes first, then the users in number order, each with the status and opening mode
    // the configuration block gives.
    QCOMPARE(rowTexts(users, 0), QStringList({"Master", "Installed", "Code only"}));
    QCOMPARE(rowTexts(users, 1), QStringList({"User 01", "Installed", "Code and Dallas key"}));
    QCOMPARE(rowTexts(users, 2), QStringList({"User 02", "Deleted", "Code only"}));

    // New empties both tables and every value label, and hides the corrected dates again.
    child<QTabWidget>(&window, "tabWidget")->setCurrentIndex(2);
    // The Users tab is chosen first, so the compare below proves that New goes back to Events.
    window.on_buttonNew_clicked();
    QCOMPARE(events->rowCount(), 0);
    QCOMPARE(users->rowCount(), 0);
    QCOMPARE(child<QTabWidget>(&window, "tabWidget")->currentIndex(), 0);
    for (const PanelField& field : informationPanelFields(*fixture, 0, 0))
        QVERIFY(child<QLabel>(&window, qPrintable(field.objectName))->text().isEmpty());
    QVERIFY(events->isColumnHidden(3));
    QVERIFY(events->columnWidth(5) > 0);
    QVERIFY(window.auditStore().displayedEvents.isEmpty());
    // The raw event buffer is cleared along with the table.
    QVERIFY(window.auditStore().eventRecordBuffer[0] == 0);
}

void TestMainWindow::daylightSavingAndFilters()
{
    auto fixture = lockFixture();
    const QString fileName = saveFixture(*fixture, QStringLiteral("dst.caud"));
    MainWindow window;
    openFile(window, fileName);
    auto* events = child<QTableWidget>(&window, "tableWidget");
    QCOMPARE(events->rowCount(), 3);

    // Third Sunday of March (the 21st) to last Sunday of October, add one hour.
    const struct
    {
        const char* name;
        int index;
    } panel[] = {{"comboBoxFrom", 2},   {"comboBoxFromDay", 0}, {"comboBoxFromMonth", 2},
                 {"comboBoxTo", 4},     {"comboBoxToDay", 0},   {"comboBoxToMonth", 9},
                 {"comboBoxAddSub", 0}, {"comboBoxHours", 2}};
    // Indexes into each list: From 2 is the third Sunday of month index 2, March; To 4 is the last
    // Sunday of month index 9, October; Hours 2 adds one hour.
    for (const auto& entry : panel)
        child<QComboBox>(&window, entry.name)->setCurrentIndex(entry.index);
    auto* set = child<QPushButton>(&window, "pushButton");
    set->click();
    // The first Set asks nothing, since no correction was applied before.
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QVERIFY(!events->isColumnHidden(3));
    QVERIFY(events->columnWidth(5) > 0);
    // No time-change record: every row lacks a reference and is yellow; only the rows inside
    // the window move.
    QCOMPARE(events->item(0, 3)->text(), QStringLiteral("21/03/2021 11.30.00"));
    QCOMPARE(events->item(2, 3)->text(), QStringLiteral("20/03/2021 09.00.15"));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(events->item(row, 3)->background().color(), QColor(Qt::yellow));

    // A second correction asks first; No changes nothing, Yes applies the new rule.
    child<QComboBox>(&window, "comboBoxHours")->setCurrentIndex(4);
    MessageBox::setNextAnswer(QMessageBox::No);
    set->click();
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList({"question: You have already set DST for these events. Do you want to "
                          "set it again?"}));
    QCOMPARE(events->item(0, 3)->text(), QStringLiteral("21/03/2021 11.30.00"));
    MessageBox::setNextAnswer(QMessageBox::Yes);
    set->click();
    QCOMPARE(events->item(0, 3)->text(), QStringLiteral("21/03/2021 12.30.00"));

    // Filter on one user: only its rows stay visible; Reset shows them all again.
    auto* users = child<QCheckList>(&window, "userFilter");
    QVERIFY(users);
    const QList<QStandardItem*> found = users->checkModel()->findItems(QStringLiteral("User 02"));
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(Qt::Checked);
    // Only row 2's event, User installed, belongs to User 02 in the fixture, so rows 0 and 1 will
    // be hidden.
    window.onSetFilter();

    // The exports read what the window shows (filtered rows too), which is what the
    // command-line tool derives from the same audit.
    const ReportData shown = window.reportData();
    const ReportData derived = reportDataFromAudit(window.auditStore(), 0, 0);
    QCOMPARE(shown.eventRows, derived.eventRows);
    QCOMPARE(shown.dstMarked, derived.dstMarked);
    // Every row carries the yellow mark, as the table showed.
    QCOMPARE(shown.dstMarked, QVector<bool>({true, true, true}));
    QCOMPARE(shown.userRows, derived.userRows);
    QVERIFY(shown.configurationCaptions == derived.configurationCaptions);
    QVERIFY(shown.configurationValues == derived.configurationValues);
    QCOMPARE(shown.downloadDate, derived.downloadDate);
    QVERIFY(shown.information == derived.information);
    // The report holds six information entries for this fixture.
    QCOMPARE(shown.information.size(), 6);
    QVERIFY(shown.dstApplied && derived.dstApplied);
    const QString workbook = m_home.filePath(QStringLiteral("shown.xlsx"));
    FileDialog::setNextFileName(workbook);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    window.onExportXlsx();
    QCOMPARE(MessageBox::answeredBoxes().last(),
             QStringLiteral("information: Audit successfully exported"));
    QVERIFY(QFileInfo(workbook).size() > 0);
    // An empty file name stands for a cancelled save dialog: the PDF export then shows no box, so
    // the count stays the same.
    const int boxes = MessageBox::answeredBoxes().size();
    FileDialog::setNextFileName(QString());
    // From here on every box is answered Ok, so the failing export below does not wait.
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    window.onExportPdf();
    QCOMPARE(MessageBox::answeredBoxes().size(), boxes);
    // A folder that is not there: the message, and the system's reason under it.
    const QString missing = m_home.filePath(QStringLiteral("missing/out.pdf"));
    FileDialog::setNextFileName(missing);
    window.onExportPdf();
    QCOMPARE(MessageBox::answeredBoxes().last(),
             QStringLiteral("critical: Unable to export the audit"));
    // The details give the missing folder in native form, a colon and the system's text for ENOENT
    // in the local encoding.
    QCOMPARE(MessageBox::answeredDetails().last(),
             QDir::toNativeSeparators(m_home.filePath(QStringLiteral("missing"))) +
                 QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));

    // The filter set above still hides the other users' rows after the exports.
    QVERIFY(events->isRowHidden(0));
    QVERIFY(events->isRowHidden(1));
    QVERIFY(!events->isRowHidden(2));
    window.onResetFilter();
    for (int row = 0; row < 3; ++row)
        QVERIFY(!events->isRowHidden(row));
}

void TestMainWindow::saveAndReopen()
{
    MainWindow window;
    // Nothing on show: Save asks for nothing and says nothing.
    window.on_buttonSave_clicked();
    QVERIFY(MessageBox::answeredBoxes().isEmpty());

    auto fixture = lockFixture();
    openFile(window, saveFixture(*fixture, QStringLiteral("first.caud")));
    // The first row is kept to compare with the same file reopened in another window.
    const QStringList shown = rowTexts(child<QTableWidget>(&window, "tableWidget"), 0);

    const QString copy = m_home.filePath(QStringLiteral("copy.caud"));
    FileDialog::setNextFileName(copy);
    window.on_buttonSave_clicked();
    // Said in the status line, not in a box to dismiss.
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Saved to ") + QDir::toNativeSeparators(copy));
    // Clears the recorded boxes, so the failing save below is the only one in the list.
    MessageBox::clearHooks();

    MainWindow second;
    openFile(second, copy);
    auto* events = child<QTableWidget>(&second, "tableWidget");
    QCOMPARE(events->rowCount(), 3);
    QCOMPARE(rowTexts(events, 0), shown);
    QCOMPARE(child<QLabel>(&second, "labelDlDate2")->text(), QStringLiteral("22/03/2021 08.15.30"));

    // A save that cannot be written says so, and the good file stays as it was.
    const QByteArray before = [&] {
        // The saved file's bytes before the failed save; empty if it cannot be read.
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A folder that does not exist, so the write must fail without touching the earlier copy.
    FileDialog::setNextFileName(m_home.filePath(QStringLiteral("missing/dir/x.caud")));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    second.on_buttonSave_clicked();
    QCOMPARE(MessageBox::answeredBoxes(), QStringList({"critical: Unable to save the audit file"}));
    QFile after(copy);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestMainWindow::corruptFile()
{
    auto fixture = lockFixture();
    const QString fileName = saveFixture(*fixture, QStringLiteral("corrupt.caud"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // One bit of the saved file is flipped so its contents no longer check out on open.
    bytes[3 + 10 + 4 + 8] = char(bytes[3 + 10 + 4 + 8] ^ 0x01); // an event byte
    QVERIFY(file.seek(0));
    file.write(bytes);
    file.close();

    MainWindow window;
    // Answers the error box the open is expected to show.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    openFile(window, fileName);
    QCOMPARE(MessageBox::answeredBoxes(), QStringList({"critical: File not valid"}));
    // The box says which file.
    QCOMPARE(MessageBox::answeredDetails(), QStringList({QDir::toNativeSeparators(fileName)}));
    // A refused file leaves both tables empty.
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 0);
    QCOMPARE(child<QTableWidget>(&window, "tableWidget_2")->rowCount(), 0);

    // A cancelled dialog leaves an empty audit and says nothing.
    MessageBox::clearHooks();
    openFile(window, saveFixture(*fixture, QStringLiteral("good.caud")));
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 3);
    // An empty name is a cancelled dialog; it clears the audit on show and shows no box.
    openFile(window, QString());
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 0);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestMainWindow::noInterface_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("download") << "download";
    QTest::newRow("users log") << "log";
    QTest::newRow("read key") << "read";
    QTest::newRow("write key") << "write";
}

void TestMainWindow::noInterface()
{
    QFETCH(QString, command);
    MainWindow window;
    // A real bridge would let these commands reach hardware, so the test runs only where none is
    // found.
    if (!window.interfaces().isEmpty())
        QSKIP("this machine has a USB serial bridge");
    auto fixture = lockFixture();
    openFile(window, saveFixture(*fixture, QStringLiteral("shown.caud")));

    // Answers the expected error box.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    if (command == QLatin1String("download"))
        window.on_btnDownlad_clicked();
    else if (command == QLatin1String("log"))
        window.on_btnLog_clicked();
    else if (command == QLatin1String("read"))
        window.on_buttonReadDallas_clicked();
    else
        window.on_buttonWriteDallas_clicked();
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList({"critical: Unable to find any USB interface"}));
    // Only the message: the audit on show stays.
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 3);
}

void TestMainWindow::commandsWithInterface()
{
    // Two fake port paths, so the window lists at least two bridges without hardware.
    qputenv("CORVATEX_PORTS", "/nonexistent/bridgeA:/nonexistent/bridgeB");
    MainWindow window;
    auto* list = child<QComboBox>(&window, "comboBox");
    QCOMPARE(list->count(), window.interfaces().size());
    QVERIFY(window.interfaces().size() >= 2);
    // Refreshing enumerates again and keeps the box in step with interfaces().
    window.on_buttonRefresh_clicked();
    QCOMPARE(list->count(), window.interfaces().size());

    // Download clears what is shown before its dialogs run; cancelling the number of events
    // leaves the audit empty and opens nothing else.
    auto fixture = lockFixture();
    openFile(window, saveFixture(*fixture, QStringLiteral("before.caud")));
    // Cancels the lock selection as soon as the download shows it.
    onModalDialog<SelectLockDialog>([](SelectLockDialog* dialog) { dialog->reject(); });
    window.on_btnDownlad_clicked();
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 0);
    // The store stays marked as a lock audit after the download clears it.
    QVERIFY(window.auditStore().auditFromLock);
    QVERIFY(MessageBox::answeredBoxes().isEmpty());

    // Creating a key asks first; only a Yes prepares the blank image.
    MessageBox::setNextAnswer(QMessageBox::No);
    // The No answers the question, and no blank image is prepared.
    window.on_buttonWriteDallas_clicked();
    QCOMPARE(window.preparedDallasBlocks(), 0);
    // The write dialog then runs against bridge 0, which is not there.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    // Boxes recorded so far: the earlier No question, this Yes question and the dialog's error,
    // answered Ok.
    window.on_buttonWriteDallas_clicked();
    QCOMPARE(MessageBox::answeredBoxes().size(), 3);
    QVERIFY(MessageBox::answeredBoxes().at(1).startsWith(QStringLiteral("question: Warning:")));
    // The dialog's box names the bridge and why it cannot be opened.
    QCOMPARE(MessageBox::answeredBoxes().at(2),
             QStringLiteral("critical: Unable to open USB interface"));
    QVERIFY2(
        MessageBox::answeredDetails().at(2).startsWith(QStringLiteral("/nonexistent/bridgeA: ")),
        qPrintable(MessageBox::answeredDetails().at(2)));
    // The blank image of 256 blocks is prepared even though the write failed to open the bridge.
    QCOMPARE(window.preparedDallasBlocks(), 256);
    // The blank image has a buffer of its own; the audit's key image is not touched.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(window.preparedKeyImage().data()), 4),
             QByteArray("AUDT"));
    QVERIFY(std::all_of(window.auditStore().dallasImage.begin(),
                        window.auditStore().dallasImage.end(), [](quint8 b) { return b == 0; }));
}

void TestMainWindow::settingsSurviveRestart()
{
    // One index per combo box in dstListNames order, each different from the default 0 and inside
    // its list.
    const int indexes[] = {1, 4, 2, 6, 2, 9, 1, 3};
    {
        MainWindow window;
        // The window is shown before resizing and closed through close(), which must accept; the
        // keys are read after it.
        window.show();
        window.resize(1234, 777);
        for (int i = 0; i < 8; ++i)
            child<QComboBox>(&window, dstListNames[i])->setCurrentIndex(indexes[i]);
        QVERIFY(window.close());
    }
    IniSettings settings(settingsFile());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(settings.value(QLatin1String(dstKeys[i])).toInt(), indexes[i]);
    // The geometry and state keys are written along with the eight indexes.
    QVERIFY(!settings.value(QStringLiteral("mainWindowGeometry")).toByteArray().isEmpty());
    QVERIFY(settings.contains(QStringLiteral("mainWindowState")));

    {
        MainWindow again;
        // Up to what the screen holds (the test screen is smaller than the window's minimum).
        QCOMPARE(again.size(),
                 QSize(1234, 777).boundedTo(availableSize()).expandedTo(again.minimumSize()));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(child<QComboBox>(&again, dstListNames[i])->currentIndex(), indexes[i]);
    }

    // Indexes a list does not have start at its first entry.
    settings.setValue(QStringLiteral("FromMonth"), 12);
    settings.setValue(QStringLiteral("Hours"), -1);
    settings.sync();
    MainWindow edited;
    QCOMPARE(child<QComboBox>(&edited, "comboBoxFromMonth")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(&edited, "comboBoxHours")->currentIndex(), 0);
    // An untouched key keeps its stored index, so the bad values do not reset the rest.
    QCOMPARE(child<QComboBox>(&edited, "comboBoxToMonth")->currentIndex(), 9);
}

void TestMainWindow::settingsDialogDefaults()
{
    SettingsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    // The dialog opens at a fixed 260x460.
    QCOMPARE(dialog.size(), QSize(260, 460));
    QVERIFY(!child<QGroupBox>(&dialog, "hoursGroup")->isChecked());
    QCOMPARE(child<QTimeEdit>(&dialog, "hoursFrom")->time(), QTime(8, 0));
    QVERIFY(child<QRadioButton>(&dialog, "radioButtonEu")->isChecked());
    QVERIFY(child<QRadioButton>(&dialog, "radioButton24")->isChecked());
    QVERIFY(child<QRadioButton>(&dialog, "radioButtonSimple")->isChecked());
    QCOMPARE(child<QRadioButton>(&dialog, "radioButtonUs")->text(), QStringLiteral("mm/dd/yyyy"));
    QCOMPARE(child<QGroupBox>(&dialog, "groupBox_3")->title(), QStringLiteral("Audit type"));
    QCOMPARE(child<QPushButton>(&dialog, "btnOk")->text(), QStringLiteral("Ok"));
    QCOMPARE(child<QPushButton>(&dialog, "btnCancel")->text(), QStringLiteral("Cancel"));

    // Stored choices are shown; a value out of range (7) is the default.
    writeSettingInt(QStringLiteral("DateFormat"), 1);
    // 7 is no hour format, so the dialog falls back to 24-hour.
    writeSettingInt(QStringLiteral("HourFormat"), 7);
    writeSettingInt(QStringLiteral("AuditType"), 0);
    SettingsDialog stored;
    QVERIFY(child<QRadioButton>(&stored, "radioButtonUs")->isChecked());
    QVERIFY(child<QRadioButton>(&stored, "radioButton24")->isChecked());
    QVERIFY(child<QRadioButton>(&stored, "radioButtonFull")->isChecked());
}

void TestMainWindow::settingsDialogStores_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stored");
    QTest::newRow("ok") << "btnOk" << true;
    QTest::newRow("cancel") << "btnCancel" << false;
}

void TestMainWindow::settingsDialogStores()
{
    QFETCH(QString, button);
    QFETCH(bool, stored);
    SettingsDialog dialog;
    dialog.show();
    // Either button closes the dialog.
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    IniSettings settings(settingsFile());
    // Ok writes every key, Cancel none.
    for (const char* key : {"DateFormat", "HourFormat", "AuditType"})
        QCOMPARE(settings.contains(QLatin1String(key)), stored);
    QCOMPARE(settings.contains(QStringLiteral("BusinessHours")), stored);
    if (stored) {
        QCOMPARE(settings.value(QStringLiteral("BusinessDays")).toInt(), 0x1F);
        QCOMPARE(settings.value(QStringLiteral("DateFormat")).toInt(), 0);
        QCOMPARE(settings.value(QStringLiteral("HourFormat")).toInt(), 0);
        // On Ok the defaults are stored: day first, 24-hour and audit type 1.
        QCOMPARE(settings.value(QStringLiteral("AuditType")).toInt(), 1);
    }
}

void TestMainWindow::settingsRedrawInNewFormat()
{
    auto fixture = lockFixture();
    MainWindow window;
    openFile(window, saveFixture(*fixture, QStringLiteral("redraw.caud")));
    auto* events = child<QTableWidget>(&window, "tableWidget");
    QCOMPARE(events->item(0, 2)->text(), QStringLiteral("21/03/2021 10.30.00"));

    // US dates, 12-hour times and the full audit, then Ok.
    onModalDialog<SettingsDialog>([](SettingsDialog* dialog) {
        child<QRadioButton>(dialog, "radioButtonUs")->setChecked(true);
        child<QRadioButton>(dialog, "radioButton12")->setChecked(true);
        child<QRadioButton>(dialog, "radioButtonFull")->setChecked(true);
        child<QPushButton>(dialog, "btnOk")->click();
    });
    window.on_btnSettings_clicked();
    QCOMPARE(events->rowCount(), 3);
    // The same event now reads month first, with AM added.
    QCOMPARE(events->item(0, 2)->text(), QStringLiteral("03/21/2021 10.30.00 AM"));
    QCOMPARE(child<QLabel>(&window, "labelDlDate2")->text(),
             QStringLiteral("03/22/2021 08.15.30 AM"));
    // The users table is refilled as well.
    QCOMPARE(child<QTableWidget>(&window, "tableWidget_2")->rowCount(), 3);
    // The whole 12-hour text fits, seconds and AM/PM included, in every font this test meets.
    const QFontMetrics metrics(events->font());
    for (const QString& text :
         {events->item(0, 2)->text(), QStringLiteral("12/28/2028 12.58.58 PM"),
          QStringLiteral("08/08/2088 08.08.08 PM")})
        QVERIFY2(events->columnWidth(2) > metrics.horizontalAdvance(text) + 4, qPrintable(text));
    QVERIFY(events->columnWidth(2) >= 150);

    // A wider window gives its extra width to the Event column.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(1700, 700);
    const int device = events->columnWidth(1);
    // QTRY_VERIFY waits for the layout to catch up with the resize.
    QTRY_VERIFY(events->columnWidth(5) > 700);
    QCOMPARE(events->columnWidth(1), device);
    QVERIFY(events->columnWidth(6) < 200);

    // Cancel still redraws, from the raw blocks, with what is stored.
    writeSettingInt(QStringLiteral("DateFormat"), 0);
    onModalDialog<SettingsDialog>(
        [](SettingsDialog* dialog) { child<QPushButton>(dialog, "btnCancel")->click(); });
    window.on_btnSettings_clicked();
    QCOMPARE(events->item(0, 2)->text(), QStringLiteral("21/03/2021 10.30.00 AM"));
}

void TestMainWindow::startupLanguage_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("checkedAction");
    QTest::addColumn<int>("rewritten");
    QTest::newRow("italian") << 0 << "it"
                             << "actionItalian" << 0;
    QTest::newRow("english") << 1 << "en"
                             << "actionEnglish" << 1;
    QTest::newRow("spanish") << 2 << "es"
                             << "actionSpanish" << 2;
    // 5 is no language, so English is chosen and 1 is written back.
    QTest::newRow("out of range") << 5 << "en"
                                  << "actionEnglish" << 1;
}

void TestMainWindow::startupLanguage()
{
    QFETCH(int, stored);
    QFETCH(QString, code);
    QFETCH(QString, checkedAction);
    QFETCH(int, rewritten);
    writeSettingInt(QStringLiteral("Language"), stored);
    MainWindow window;
    QCOMPARE(window.language(), code);
    // The stored value is rewritten at start, so an out-of-range one is replaced.
    QCOMPARE(readSettingInt(QStringLiteral("Language"), -1), rewritten);
    for (const char* name : {"actionItalian", "actionEnglish", "actionSpanish"})
        QCOMPARE(window.findChild<QAction*>(name)->isChecked(), checkedAction == name);
    // No translation files here: the source texts show.
    QCOMPARE(child<QToolButton>(&window, "buttonNew")->text(), QStringLiteral("&New"));
}

void TestMainWindow::italianWithoutTranslations()
{
    auto fixture = lockFixture();
    MainWindow window;
    openFile(window, saveFixture(*fixture, QStringLiteral("language.caud")));
    auto* hours = child<QComboBox>(&window, "comboBoxHours");
    auto* month = child<QComboBox>(&window, "comboBoxFromMonth");
    // Non-default indexes, to see which lists keep theirs after the switch.
    hours->setCurrentIndex(3);
    month->setCurrentIndex(5);

    // Triggering the action switches, stores 0 and checks only the Italian action.
    window.findChild<QAction*>("actionItalian")->trigger();
    QCOMPARE(window.language(), QStringLiteral("it"));
    QCOMPARE(readSettingInt(QStringLiteral("Language"), -1), 0);
    QVERIFY(window.findChild<QAction*>("actionItalian")->isChecked());
    QVERIFY(!window.findChild<QAction*>("actionEnglish")->isChecked());
    QVERIFY(!window.findChild<QAction*>("actionSpanish")->isChecked());
    // No translation files here, so the texts stay English after the switch.
    QCOMPARE(child<QToolButton>(&window, "buttonNew")->text(), QStringLiteral("&New"));
    auto* events = child<QTableWidget>(&window, "tableWidget");
    // The table's header is redrawn in the same English text.
    QCOMPARE(events->horizontalHeaderItem(5)->text(), QStringLiteral("Event"));
    QCOMPARE(events->rowCount(), 3);
    QCOMPARE(events->item(0, 5)->text(), QStringLiteral("Bolt open"));
    // Translated lists are refilled from their first entry; the hours keep theirs.
    QCOMPARE(month->currentIndex(), 0);
    QCOMPARE(hours->currentIndex(), 3);

    window.findChild<QAction*>("actionEnglish")->trigger();
    QCOMPARE(window.language(), QStringLiteral("en"));
    QCOMPARE(readSettingInt(QStringLiteral("Language"), -1), 1);
    QVERIFY(window.findChild<QAction*>("actionEnglish")->isChecked());
    QVERIFY(!window.findChild<QAction*>("actionItalian")->isChecked());
}

// A crafted geometry that would have the window allocate gigabytes at every start.
void TestMainWindow::oversizeGeometryIsShrunk()
{
    // A rectangle far larger than any screen, put in each geometry field.
    const QRect huge(10, 10, 100000, 100000);
    QByteArray geometry;
    QDataStream out(&geometry, QIODevice::WriteOnly);
    // Written with QDataStream in the layout the window's restore step reads, carrying the
    // oversized rectangle.
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << huge << huge << qint32(0) << quint8(0)
        << quint8(0) << qint32(availableSize().width()) << huge;
    {
        IniSettings settings(settingsFile());
        settings.setValue(QStringLiteral("mainWindowGeometry"), geometry);
    }
    MainWindow window;
    // No larger than the screen, or than the window's minimum where that is larger.
    const QSize bound = availableSize().expandedTo(window.minimumSize());
    QVERIFY2(window.width() <= bound.width() && window.height() <= bound.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
}

void TestMainWindow::displaySettingsOutOfRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("hourFormat");
    QTest::addColumn<int>("auditType");
    // Each row stores one text for one key, then expects the date format, hour format and audit
    // type read back, with 0, 0 and 1 as the defaults.
    QTest::newRow("month first") << "DateFormat"
                                 << "1" << 1 << 0 << 1;
    // 2 is no date format, so the default 0 is read.
    QTest::newRow("date format 2") << "DateFormat"
                                   << "2" << 0 << 0 << 1;
    // 2^32 + 1 would wrap to 1 as an int.
    QTest::newRow("date format wraps") << "DateFormat"
                                       << "4294967297" << 0 << 0 << 1;
    QTest::newRow("hour format -1") << "HourFormat"
                                    << "-1" << 0 << 0 << 1;
    QTest::newRow("full audit") << "AuditType"
                                << "0" << 0 << 0 << 0;
    // 4294967296 is 2^32, which would wrap to 0 as an int and select the full audit; the reader
    // keeps the default 1.
    QTest::newRow("audit type wraps to 0") << "AuditType"
                                           << "4294967296" << 0 << 0 << 1;
    QTest::newRow("audit type 7") << "AuditType"
                                  << "7" << 0 << 0 << 1;
}

void TestMainWindow::displaySettingsOutOfRange()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, dateFormat);
    QFETCH(int, hourFormat);
    QFETCH(int, auditType);
    {
        IniSettings settings(settingsFile());
        settings.setValue(key, stored);
    }
    // DisplaySettings::read applies the same bounds that the dialog shows below.
    const DisplaySettings read = DisplaySettings::read();
    QCOMPARE(read.dateFormat, dateFormat);
    QCOMPARE(read.hourFormat, hourFormat);
    QCOMPARE(read.auditType, auditType);
    SettingsDialog dialog;
    // The dialog shows the same values that read returns.
    QCOMPARE(child<QRadioButton>(&dialog, "radioButtonEu")->isChecked(), dateFormat == 0);
    QCOMPARE(child<QRadioButton>(&dialog, "radioButtonFull")->isChecked(), auditType == 0);
}

void TestMainWindow::openRefusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe"; // nobody writes to it: reading would block
    QTest::newRow("folder") << "folder";
}

void TestMainWindow::openRefusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audit.caud"));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    MainWindow window;
    MessageBox::setNextAnswer(QMessageBox::Ok);
    openFile(window, path);
    // Both kinds are refused with the same box and leave the table empty.
    QCOMPARE(MessageBox::answeredBoxes(), QStringList({"critical: File not valid"}));
    QCOMPARE(child<QTableWidget>(&window, "tableWidget")->rowCount(), 0);
}

// The window tests need widgets, so QTEST_MAIN starts a full QApplication.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
