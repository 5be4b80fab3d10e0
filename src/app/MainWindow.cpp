#include "MainWindow.h"

#include "Archive.h"
#include "ArchiveWait.h"
#include "ArchiveWindow.h"
#include "AuditDecoding.h"
#include "AuditFile.h"
#include "AuditTime.h"
#include "DallasImage.h"
#include "DownloadAuditDialog.h"
#include "DstCorrection.h"
#include "EventDecoding.h"
#include "ExportDialog.h"
#include "FileDialog.h"
#include "FilterBar.h"
#include "LockInfoDecoding.h"
#include "MainWindowForm.h"
#include "MessageBox.h"
#include "ReadDallasDialog.h"
#include "Resources.h"
#include "SelectLockDialog.h"
#include "Settings.h"
#include "SettingsDialog.h"
#include "TranslationFiles.h"
#include "UpdateChecker.h"
#include "UsbLink.h"
#include "UsersLogDialog.h"
#include "WriteDallasDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// The stored geometry with every rectangle no larger than the available screen. The setting is
// outside input: a crafted size would have the window allocate a backing store that large at
// every start. The layout is that of QWidget::saveGeometry (versions 1 to 3); anything else is
// passed on for restoreGeometry to refuse.
QByteArray geometryWithin(const QByteArray& stored, const QSize& available)
{
    QDataStream in(stored);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    QRect geometry;
    qint32 screen = 0;
    qint32 screenWidth = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    in >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen;
    if (major > 1)
        in >> screenWidth;
    if (major > 2)
        in >> geometry;
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3 ||
        !available.isValid())
        return stored;
    const auto fits = [&available](const QRect& r) {
        return r.width() <= available.width() && r.height() <= available.height();
    };
    if (fits(frame) && fits(normal) && fits(geometry))
        return stored;
    const auto shrink = [&available](QRect r) {
        r.setSize(r.size().boundedTo(available));
        return r;
    };
    QByteArray fitted;
    QDataStream out(&fitted, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << magic << major << minor << shrink(frame) << shrink(normal) << screen << maximized
        << fullScreen;
    if (major > 1)
        out << screenWidth;
    if (major > 2)
        out << shrink(geometry);
    return fitted;
}

QString& translationsDirOverride()
{
    static QString dir;
    return dir;
}

const QString auditFileFilter = QStringLiteral("Corvatex Audit Files (*.caud)");

// The daylight-saving lists, in the order of their settings keys (Setting::dstLists).
struct DstKey
{
    const IntSetting& key;
    QComboBox* Ui::MainWindow::*combo;
};

const DstKey dstKeys[] = {
    {Setting::dstLists[0], &Ui::MainWindow::comboBoxFrom},
    {Setting::dstLists[1], &Ui::MainWindow::comboBoxTo},
    {Setting::dstLists[2], &Ui::MainWindow::comboBoxFromDay},
    {Setting::dstLists[3], &Ui::MainWindow::comboBoxToDay},
    {Setting::dstLists[4], &Ui::MainWindow::comboBoxFromMonth},
    {Setting::dstLists[5], &Ui::MainWindow::comboBoxToMonth},
    {Setting::dstLists[6], &Ui::MainWindow::comboBoxAddSub},
    {Setting::dstLists[7], &Ui::MainWindow::comboBoxHours},
};

constexpr int eventColumnCount = 7;
constexpr int dstDateColumn = 3;
constexpr int eventNameColumn = 5;
constexpr int eventNameWidth = 470;
constexpr int eventNameWidthWithDst = 320;
constexpr int dateColumn = 2;
constexpr int minimumDateWidth = 150;
constexpr int eventIdWidth = 80;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), audit(new AuditStore),
      blankKeyImage(new DallasImageBytes{})
{
    corvatexInitResources();
    ui->setupUi(this);
    ui->tableWidget->viewport()->installEventFilter(this);
    connectCommands();

    {
        QSettings settings(openSettingsPath(), QSettings::IniFormat);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize();
        restoreGeometry(geometryWithin(
            settings.value(Setting::mainWindowGeometry.key()).toByteArray(), available));
        restoreState(settings.value(Setting::mainWindowState.key()).toByteArray());
    }

    audit->dstApplied = false;
    filtersBuilt = false;
    interfaceNames = enumerateInterfaces();

    applyStartupLanguage();

    {
        QSettings settings(openSettingsPath(), QSettings::IniFormat);
        for (const DstKey& entry : dstKeys) {
            // An index the list does not have (a hand-edited file) falls back to the first
            // entry, so the correction never reads a month or weekday that does not exist.
            QComboBox* combo = ui->*entry.combo;
            const int index = readSetting(settings, entry.key);
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
        }
    }

    audit->clearAllBlocks();

    requestVersionFile();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::connectCommands()
{
    connect(ui->buttonRefresh, &QToolButton::clicked, this, &MainWindow::on_buttonRefresh_clicked);
    connect(ui->buttonAbout, &QToolButton::clicked, this, &MainWindow::on_buttonAbout_clicked);
    connect(ui->buttonArchive, &QToolButton::clicked, this, &MainWindow::on_buttonArchive_clicked);
    connect(ui->buttonNew, &QToolButton::clicked, this, &MainWindow::on_buttonNew_clicked);
    connect(ui->buttonReadDallas, &QToolButton::clicked, this,
            &MainWindow::on_buttonReadDallas_clicked);
    connect(ui->btnSettings, &QToolButton::clicked, this, &MainWindow::on_btnSettings_clicked);
    connect(ui->buttonSave, &QToolButton::clicked, this, &MainWindow::on_buttonSave_clicked);
    connect(ui->buttonOpen, &QToolButton::clicked, this, &MainWindow::on_buttonOpen_clicked);
    connect(ui->buttonWriteDallas, &QToolButton::clicked, this,
            &MainWindow::on_buttonWriteDallas_clicked);
    connect(ui->pushButton, &QPushButton::clicked, this, &MainWindow::on_pushButton_clicked);
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::storeInterfaceChoice);

    // Keyboard commands of the window, whatever has the focus in it.
    const struct
    {
        const char* name;
        QKeySequence keys;
        void (MainWindow::*slot)();
    } shortcuts[] = {
        {"shortcutOpen", QKeySequence(Qt::CTRL + Qt::Key_O), &MainWindow::on_buttonOpen_clicked},
        {"shortcutSave", QKeySequence(Qt::CTRL + Qt::Key_S), &MainWindow::on_buttonSave_clicked},
        {"shortcutPrint", QKeySequence(Qt::CTRL + Qt::Key_P), &MainWindow::onPrint},
        {"shortcutRefresh", QKeySequence(Qt::Key_F5), &MainWindow::on_buttonRefresh_clicked},
    };
    for (const auto& entry : shortcuts) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(entry.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, entry.slot);
        addAction(action);
    }
    // Download, Language and Export only open their menus; the commands are the menu actions.
}

QString MainWindow::openSettingsPath()
{
    settingsPath = settingsFilePath();
    return settingsPath;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    QSettings settings(openSettingsPath(), QSettings::IniFormat);
    settings.setValue(Setting::mainWindowGeometry.key(), saveGeometry());
    settings.setValue(Setting::mainWindowState.key(), saveState(0));
    for (const DstKey& entry : dstKeys)
        writeSetting(settings, entry.key, (ui->*entry.combo)->currentIndex());
    if (!ui->comboBox->currentText().isEmpty())
        settings.setValue(Setting::interfaceName.key(), ui->comboBox->currentText());
    event->accept();
}

void MainWindow::prepareDialog(QDialog* dialog)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowIcon(windowIcon());
}

// ---------------------------------------------------------------------------------------------
// The audit on show

void MainWindow::resetAudit(bool clearBuffers)
{
    statusBar()->clearMessage();
    ui->tableWidget->setRowCount(0);
    ui->tableWidget_2->setRowCount(0);
    ui->tabWidget->setCurrentIndex(0);
    for (QLabel* value : ui->informationValues)
        value->clear();
    for (QLabel* value : ui->configurationValues)
        value->clear();
    ui->labelDlDate->clear();
    ui->labelDlDate2->clear();
    audit->reset(clearBuffers);
    if (clearBuffers)
        m_unsaved = false;
    dallasImageLength = 0;
    audit->dstApplied = false;
    ui->tableWidget->setColumnHidden(dstDateColumn, true);
    ui->tableWidget->setColumnWidth(eventNameColumn, eventNameWidth);
    fitEventColumn();
}

void MainWindow::setUpTables()
{
    QTableWidget* events = ui->tableWidget;
    events->setColumnCount(eventColumnCount);
    events->setHorizontalHeaderLabels({tr("#"), tr("Device"), tr("Date"), tr("Date with DST"),
                                       tr("User"), tr("Event"), tr("Event ID")});
    const int dateWidth = dateColumnWidth();
    const int eventWidths[eventColumnCount] = {
        40, 110, dateWidth, dateWidth, 150, eventNameWidth, eventIdWidth};
    for (int column = 0; column < eventColumnCount; ++column)
        events->setColumnWidth(column, eventWidths[column]);
    events->horizontalHeader()->setStretchLastSection(true);
    events->setColumnHidden(dstDateColumn, true);

    QTableWidget* users = ui->tableWidget_2;
    users->setColumnCount(3);
    users->setColumnWidth(0, 150);
    users->setColumnWidth(1, 150);
    users->setColumnWidth(2, 250);
    users->setHorizontalHeaderLabels({tr("User"), tr("Status"), tr("Opening mode")});
    users->horizontalHeader()->setStretchLastSection(false);

    if (events->rowCount() > 0) {
        resetAudit(false);
        if (audit->auditFromLock) {
            showLockAudit();
        } else {
            // Shown whatever the image reports: after a data error the store is empty.
            parseDallasImage();
            fillInformationPanel();
            fillEventsTable();
        }
    }

    buildFilterBar();
    filtersBuilt = true;
    fitEventColumn();
}

int MainWindow::dateColumnWidth() const
{
    const DisplaySettings display = DisplaySettings::read();
    const QTableWidget* table = ui->tableWidget;
    // The widest text the current formats can give: every digit tried in every place, both
    // halves of the day.
    QStringList samples;
    for (const int hour : {1, 13}) {
        const qint64 time =
            auditEpoch().secsTo(QDateTime(QDate(2028, 12, 28), QTime(hour, 58, 58), Qt::UTC));
        const QString text = formatEventTime(time, display.dateFormat, display.hourFormat);
        for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9');
             digit = QChar(digit.unicode() + 1)) {
            QString same = text;
            for (QChar& c : same) {
                if (c.isDigit())
                    c = digit;
            }
            samples << same;
        }
    }
    const QFontMetrics cells(table->font());
    int widest = 0;
    for (const QString& sample : qAsConst(samples))
        widest = std::max(widest, cells.horizontalAdvance(sample));
    // Room for the cell's margins and focus frame.
    const int margin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 8;
    const QFontMetrics header(table->horizontalHeader()->font());
    const int headerMargin =
        2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table) + 8;
    int headerWidth = 0;
    for (const int column : {dateColumn, dstDateColumn}) {
        if (const QTableWidgetItem* item = table->horizontalHeaderItem(column))
            headerWidth = std::max(headerWidth, header.horizontalAdvance(item->text()));
    }
    return std::max({minimumDateWidth, widest + margin, headerWidth + headerMargin});
}

void MainWindow::fitEventColumn()
{
    // The Event column takes whatever width the window has beyond the others' own.
    QTableWidget* table = ui->tableWidget;
    const int base = audit->dstApplied ? eventNameWidthWithDst : eventNameWidth;
    int others = eventIdWidth;
    for (int column = 0; column < eventColumnCount - 1; ++column) {
        if (column != eventNameColumn && !table->isColumnHidden(column))
            others += table->columnWidth(column);
    }
    table->setColumnWidth(eventNameColumn, std::max(base, table->viewport()->width() - others));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == ui->tableWidget->viewport())
        fitEventColumn();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fillInformationPanel()
{
    const DisplaySettings display = DisplaySettings::read();
    const QVector<PanelField> fields =
        informationPanelFields(*audit, display.dateFormat, display.hourFormat);
    for (const PanelField& field : fields) {
        if (auto* label = findChild<QLabel*>(field.objectName))
            label->setText(field.value);
    }

    const QVector<QStringList> rows = usersTableRows(audit->lockInfo);
    QTableWidget* users = ui->tableWidget_2;
    users->setRowCount(0);
    users->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size() && column < users->columnCount(); ++column)
            users->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
}

void MainWindow::fillEventsTable()
{
    const DisplaySettings display = DisplaySettings::read();
    QTableWidget* table = ui->tableWidget;
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    AuditEventList& events = audit->displayedEvents;
    table->setRowCount(events.size());
    for (int row = 0; row < events.size(); ++row) {
        AuditEvent& event = events[row];
        event.text = QString::number(row + 1);
        const QStringList cells = eventRowTexts(event, display.dateFormat, display.hourFormat);
        for (int column = 0; column < eventColumnCount && column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Uncertain corrected dates stand out once a correction has run.
            if (column == dstDateColumn && isDstMarked(*audit, event))
                item->setBackground(QBrush(Qt::yellow));
            table->setItem(row, column, item);
        }
    }
    table->setUpdatesEnabled(true);
    rebuildFilterLists();
}

bool MainWindow::parseDallasImage()
{
    const DallasParseResult result = decodeKeyAudit(*audit, DisplaySettings::read().auditType);
    for (const DallasMessage& message : result.messages) {
        if (message.critical)
            MessageBox::critical(nullptr, message.text);
        else
            MessageBox::information(nullptr, message.text);
    }
    if (!result.ok) {
        // The store is already empty; clear what the window still shows of it.
        resetAudit(true);
    }
    return result.ok;
}

void MainWindow::showLockAudit()
{
    decodeLockAudit(*audit, DisplaySettings::read().auditType);
    fillInformationPanel();
    fillEventsTable();
}

void MainWindow::showKeyAudit()
{
    if (!parseDallasImage())
        return;
    fillInformationPanel();
    fillEventsTable();
}

// ---------------------------------------------------------------------------------------------
// Languages

void MainWindow::setTranslationsDir(const QString& dir)
{
    translationsDirOverride() = dir;
}

QString MainWindow::translationsDir()
{
    const QString& dir = translationsDirOverride();
    return dir.isEmpty() ? translationSearchDirs().constFirst() : dir;
}

void MainWindow::loadLanguage(const QString& code)
{
    if (code == currentLanguage)
        return;
    currentLanguage = code;
    QLocale::setDefault(QLocale(code));
    switchTranslator(appTranslator, QStringLiteral("audit_%1.qm").arg(code));
    switchTranslator(qtTranslator, QStringLiteral("qt_%1.qm").arg(code));
}

bool MainWindow::switchTranslator(QTranslator& translator, const QString& fileName)
{
    QCoreApplication::removeTranslator(&translator);
    // A missing file leaves the translator out, so the English source texts show.
    const bool loaded = loadTranslationFile(translator, fileName, translationsDirOverride());
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    return loaded;
}

void MainWindow::switchLanguage(const QString& code, int storedValue)
{
    loadLanguage(code);
    ui->retranslateUi(this);
    setUpTables();
    rebuildMenus();
    {
        QSettings settings(openSettingsPath(), QSettings::IniFormat);
        writeSetting(settings, Setting::language, storedValue);
    }
    actionItalian->setChecked(storedValue == 0);
    actionEnglish->setChecked(storedValue == 1);
    actionSpanish->setChecked(storedValue == 2);
}

void MainWindow::onLangIt()
{
    switchLanguage(QStringLiteral("it"), 0);
}

void MainWindow::onLangEn()
{
    switchLanguage(QStringLiteral("en"), 1);
}

void MainWindow::onLangEs()
{
    switchLanguage(QStringLiteral("es"), 2);
}

void MainWindow::applyStartupLanguage()
{
    const int stored =
        readSetting(QSettings(openSettingsPath(), QSettings::IniFormat), Setting::language);
    if (stored == 0)
        onLangIt();
    else if (stored == 2)
        onLangEs();
    else
        onLangEn();
    ui->tabWidget->setCurrentIndex(0);
    // The bridge chosen last time, when it is still there.
    fillInterfaceList(
        readSetting(QSettings(openSettingsPath(), QSettings::IniFormat), Setting::interfaceName));
}

void MainWindow::rebuildMenus()
{
    // The old menus may be the ones whose action is running right now.
    for (QMenu* old : {downloadMenu, languageMenu, exportMenu}) {
        if (old) {
            old->setParent(nullptr);
            old->deleteLater();
        }
    }

    downloadMenu = new QMenu(this);
    downloadMenu->setObjectName(QStringLiteral("menuDownload"));
    QAction* audit = downloadMenu->addAction(QIcon(QStringLiteral(":/Resources/page_table_32.png")),
                                             tr("Audit"));
    audit->setObjectName(QStringLiteral("actionDownloadAudit"));
    connect(audit, &QAction::triggered, this, &MainWindow::on_btnDownlad_clicked);
    QAction* usersLog =
        downloadMenu->addAction(QIcon(QStringLiteral(":/Resources/users_32.png")), tr("Users log"));
    usersLog->setObjectName(QStringLiteral("actionUsersLog"));
    connect(usersLog, &QAction::triggered, this, &MainWindow::on_btnLog_clicked);
    ui->btnDownlad->setMenu(downloadMenu);

    languageMenu = new QMenu(this);
    languageMenu->setObjectName(QStringLiteral("menuLanguage"));
    actionItalian =
        languageMenu->addAction(QIcon(QStringLiteral(":/Resources/Italy.png")), tr("Italian"));
    actionItalian->setObjectName(QStringLiteral("actionItalian"));
    actionEnglish = languageMenu->addAction(QIcon(QStringLiteral(":/Resources/United Kingdom.png")),
                                            tr("English"));
    actionEnglish->setObjectName(QStringLiteral("actionEnglish"));
    actionSpanish =
        languageMenu->addAction(QIcon(QStringLiteral(":/Resources/Spain.png")), tr("Spanish"));
    actionSpanish->setObjectName(QStringLiteral("actionSpanish"));
    for (QAction* action : {actionItalian, actionEnglish, actionSpanish})
        action->setCheckable(true);
    connect(actionItalian, &QAction::triggered, this, &MainWindow::onLangIt);
    connect(actionEnglish, &QAction::triggered, this, &MainWindow::onLangEn);
    connect(actionSpanish, &QAction::triggered, this, &MainWindow::onLangEs);
    ui->btnLanguage->setMenu(languageMenu);

    exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("menuExport"));
    QAction* pdf = exportMenu->addAction(QIcon(QStringLiteral(":/Resources/if_pdf_272705.png")),
                                         tr("Export to Pdf"));
    pdf->setObjectName(QStringLiteral("actionExportPdf"));
    connect(pdf, &QAction::triggered, this, &MainWindow::onExportPdf);
    QAction* xlsx = exportMenu->addAction(QIcon(QStringLiteral(":/Resources/if_excel_272703.png")),
                                          tr("Export to Excel"));
    xlsx->setObjectName(QStringLiteral("actionExportXlsx"));
    connect(xlsx, &QAction::triggered, this, &MainWindow::onExportXlsx);
    ui->buttonExport->setMenu(exportMenu);
}

// ---------------------------------------------------------------------------------------------
// Commands

QStringList MainWindow::enumerateInterfaces() const
{
    return UsbLink().enumerateDevices();
}

void MainWindow::refreshInterfaceList()
{
    const QString chosen = ui->comboBox->currentText();
    interfaceNames = enumerateInterfaces();
    fillInterfaceList(chosen);
}

int MainWindow::indexOfInterface(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    const int exact = interfaceNames.indexOf(name);
    if (exact >= 0)
        return exact;
    // The same bridge at another place in the list keeps its description; take it when only
    // one bridge has that description.
    const auto description = [](const QString& entry) {
        const int dash = entry.lastIndexOf(QStringLiteral(" - "));
        return dash < 0 ? entry : entry.left(dash);
    };
    const QString wanted = description(name);
    int found = -1;
    for (int i = 0; i < interfaceNames.size(); ++i) {
        if (description(interfaceNames.at(i)) != wanted)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void MainWindow::fillInterfaceList(const QString& preferred)
{
    QComboBox* list = ui->comboBox;
    {
        const QSignalBlocker blocker(list);
        list->clear();
        list->addItems(interfaceNames);
        int widest = 0;
        const QFontMetrics metrics(list->view()->font());
        for (int i = 0; i < interfaceNames.size(); ++i) {
            list->setItemData(i, interfaceNames.at(i), Qt::ToolTipRole);
            widest = std::max(widest, metrics.horizontalAdvance(interfaceNames.at(i)));
        }
        // The closed box keeps its size; the open list shows whole names.
        const int margins = 2 * list->view()->frameWidth() +
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
        list->view()->setMinimumWidth(std::max(list->width(), widest + margins));
        list->setCurrentIndex(std::max(0, indexOfInterface(preferred)));
    }
    list->setToolTip(list->currentText());
}

void MainWindow::storeInterfaceChoice()
{
    const QString chosen = ui->comboBox->currentText();
    ui->comboBox->setToolTip(chosen);
    if (chosen.isEmpty())
        return;
    QSettings settings(openSettingsPath(), QSettings::IniFormat);
    settings.setValue(Setting::interfaceName.key(), chosen);
}

void MainWindow::on_buttonRefresh_clicked()
{
    refreshInterfaceList();
}

void MainWindow::on_buttonNew_clicked()
{
    resetAudit(true);
}

void MainWindow::on_btnSettings_clicked()
{
    auto* dialog = new SettingsDialog(this);
    prepareDialog(dialog);
    dialog->exec();
    delete dialog;
    // Whatever was chosen, show the audit again with the stored choices.
    setUpTables();
}

void MainWindow::on_buttonSave_clicked()
{
    saveAudit();
}

bool MainWindow::saveAudit()
{
    if (audit->displayedEvents.isEmpty())
        return false;
    QString fileName = FileDialog::getSaveFileName(this, QString(), QString(), auditFileFilter);
    if (fileName.isEmpty())
        return false;
    if (!fileName.endsWith(QStringLiteral(".caud"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".caud");
    AuditFile file;
    if (!file.save(fileName, *audit, ui->labelDlDate->text())) {
        // Reported rather than dropped: the old file, if any, is still intact.
        MessageBox::critical(this, file.errorString(), file.reason());
        return false;
    }
    m_unsaved = false;
    MessageBox::information(this, tr("Done"));
    return true;
}

bool MainWindow::confirmDiscard()
{
    if (!m_unsaved || audit->displayedEvents.isEmpty())
        return true;
    const QMessageBox::StandardButton answer =
        MessageBox::question(this, tr("The audit has not been saved. Save it now?"), QString(),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return saveAudit();
    if (answer == QMessageBox::Discard) {
        m_unsaved = false;
        return true;
    }
    return false;
}

void MainWindow::on_buttonOpen_clicked()
{
    if (!confirmDiscard())
        return;
    resetAudit(true);
    const QString fileName =
        FileDialog::getOpenFileName(this, QString(), QString(), auditFileFilter);
    if (fileName.isEmpty())
        return;
    AuditFile file;
    if (!file.load(fileName, *audit)) {
        // Nothing of a rejected file stays on show.
        resetAudit(true);
        MessageBox::critical(this, file.errorString(), QDir::toNativeSeparators(fileName));
        return;
    }
    ui->labelDlDate->setText(file.label());
    if (audit->auditFromLock)
        showLockAudit();
    else
        showKeyAudit();
    archiveShownAudit(Archive::File, file.label());
}

QString MainWindow::archiveLocation()
{
    if (m_archiveLocation.isEmpty())
        m_archiveLocation = Archive::defaultLocation();
    return m_archiveLocation;
}

void MainWindow::archiveShownAudit(int source, const QString& label, bool wholeLog)
{
    if (m_archiveUnusable)
        return;
    // A copy of its own: the window may show another audit before the work ends.
    auto shown = std::make_shared<const AuditStore>(*audit);
    const auto kind = Archive::SourceKind(source);
    auto import = [shown, label, kind, wholeLog](Archive& archive) {
        if (archive.isReadOnly())
            return true;
        const Archive::ImportResult result = archive.importAudit(*shown, label, kind, wholeLog);
        // A key image the archive cannot decode is shown as it is, and not archived.
        return result.ok || result.auditNotValid;
    };
    const ArchiveOutcome outcome =
        ArchiveWait::run(this, archiveLocation(), tr("Adding the audit to the archive..."), import);
    // Whatever happens here, the audit on show stays as it is, unsaved if it was.
    if (outcome.succeeded || outcome.cancelled)
        return;
    if (!outcome.opened && !outcome.busy()) {
        // The text names the place without any password; said once, the window works on
        // without the archive.
        m_archiveUnusable = true;
        MessageBox::critical(this, outcome.errorString);
        return;
    }
    MessageBox::warning(this, tr("The audit was not added to the archive."), outcome.errorString);
}

bool MainWindow::interfaceAttached()
{
    refreshInterfaceList();
    if (!interfaceNames.isEmpty())
        return true;
    MessageBox::critical(this, tr("Unable to find any USB interface"), noInterfaceHelp());
    return false;
}

void MainWindow::on_btnDownlad_clicked()
{
    if (!interfaceAttached() || !confirmDiscard())
        return;
    audit->dallasImage.fill(0);
    audit->auditFromLock = true;
    resetAudit(true);

    int eventCount = 0;
    bool onlyNew = false;
    SelectLockDialog selectLock(this, &eventCount, &onlyNew);
    prepareDialog(&selectLock);
    if (selectLock.exec() != QDialog::Accepted)
        return;
    // The worker thread opens its own connection to the same archive.
    const QString lookupLocation = onlyNew && !m_archiveUnusable ? archiveLocation() : QString();

    bool accepted = false;
    bool wholeLog = false;
    int received = 0;
    QString counts;
    {
        const int index = currentInterfaceIndex();
        DownloadAuditDialog download(
            this, index, interfaceNames.value(index), &audit->keypadInfoBlock,
            &audit->lockIdentityBlock, &audit->lockStatusBlock, &audit->lockConfigBlock,
            &audit->eventRecordBuffer, &audit->timeChangeBlock, eventCount, lookupLocation);
        prepareDialog(&download);
        accepted = download.exec() == QDialog::Accepted;
        received = download.eventsKept();
        wholeLog = download.readWholeLog();
        if (accepted && download.completedFromArchive())
            counts = DownloadAuditWorker::archiveCountsText(download.eventsFromLock(),
                                                            download.eventsFromArchive());
    }
    if (!accepted) {
        // The failure has been reported; events that arrived before it need not be lost.
        if (received <= 0 ||
            MessageBox::question(
                this, tr("Keep the %1 events downloaded before the interruption?").arg(received)) !=
                QMessageBox::Yes)
            return;
        // Only events whose places are certain were kept: nothing after the last of them.
        auto& records = audit->eventRecordBuffer;
        const std::size_t kept =
            std::min(records.size(), std::size_t(received) * AuditStore::eventRecordSize);
        std::fill(records.begin() + std::ptrdiff_t(kept), records.end(), quint8(0));
    }
    audit->lockInfo.downloadPcTime = QDateTime::currentDateTime();
    m_unsaved = true;
    showLockAudit();
    // The dialog closes as it finishes: where the events came from stays in view here.
    if (!counts.isEmpty())
        statusBar()->showMessage(counts);
    if (accepted)
        archiveShownAudit(Archive::Download, ui->labelDlDate->text(), wholeLog);
}

void MainWindow::on_btnLog_clicked()
{
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"), noInterfaceHelp());
        return;
    }
    audit->usersLogBuffer.fill(0);
    const int index = currentInterfaceIndex();
    UsersLogDialog usersLog(this, index, interfaceNames.value(index), &audit->usersLogBuffer);
    prepareDialog(&usersLog);
    usersLog.exec();
}

void MainWindow::on_buttonReadDallas_clicked()
{
    if (!interfaceAttached() || !confirmDiscard())
        return;
    audit->auditFromLock = false;
    resetAudit(true);
    bool completed = false;
    // The programmer is always bridge 0; the name only labels the dialog.
    ReadDallasDialog readKey(this, interfaceNames.value(currentInterfaceIndex()),
                             &audit->dallasImage, int(AuditStore::dallasImageSize / 32),
                             &completed);
    prepareDialog(&readKey);
    readKey.exec();
    if (completed) {
        m_unsaved = true;
        showKeyAudit();
        archiveShownAudit(Archive::KeyRead, ui->labelDlDate->text());
    }
}

void MainWindow::on_buttonWriteDallas_clicked()
{
    refreshInterfaceList();
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"), noInterfaceHelp());
        return;
    }
    if (MessageBox::question(this, tr("Warning: this operation will delete all data in Dallas "
                                      "key. Do you want to proceed?")) == QMessageBox::No)
        return;
    // The blank image has a buffer of its own: the audit on show (and its key image) stays.
    dallasImageLength = prepareBlankDallasImage(*blankKeyImage);
    WriteDallasDialog writeKey(this, interfaceNames.value(currentInterfaceIndex()),
                               blankKeyImage.get(), dallasImageLength);
    prepareDialog(&writeKey);
    writeKey.exec();
}

QString MainWindow::noInterfaceHelp() const
{
    return tr("Check that the interface cable is plugged in. On Linux your user must be a member "
              "of the dialout group (see the README).");
}

int MainWindow::currentInterfaceIndex() const
{
    return std::max(0, ui->comboBox->currentIndex());
}

void MainWindow::on_buttonArchive_clicked()
{
    // An archive that could not be opened earlier may be reachable now: try again, and say why
    // when it still is not.
    if (m_archiveUnusable) {
        m_archiveUnusable = false;
        m_archiveLocation.clear();
    }
    ArchiveWindow window(archiveLocation(), audit->lockInfo.serialNumber, this);
    const ArchiveOutcome outcome = window.loadArchive();
    if (!outcome.opened && !outcome.cancelled && !outcome.busy())
        m_archiveUnusable = true;
    if (outcome.succeeded)
        window.exec();
}

void MainWindow::on_buttonAbout_clicked()
{
    runAboutDialog(this);
}

ReportData MainWindow::reportData() const
{
    ReportData data;
    const QTableWidget* events = ui->tableWidget;
    const QBrush marked(Qt::yellow, Qt::SolidPattern);
    data.eventRows.reserve(events->rowCount());
    for (int row = 0; row < events->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < ReportData::eventColumnCount; ++column) {
            const QTableWidgetItem* item = events->item(row, column);
            cells << (item ? item->text() : QString());
        }
        data.eventRows.append(cells);
        const QTableWidgetItem* dst = events->item(row, ReportData::dstColumn);
        data.dstMarked.append(dst && dst->background() == marked);
    }
    const QTableWidget* users = ui->tableWidget_2;
    for (int row = 0; row < users->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < ReportData::userColumnCount; ++column) {
            const QTableWidgetItem* item = users->item(row, column);
            cells << (item ? item->text() : QString());
        }
        data.userRows.append(cells);
    }
    for (int i = 0; i < ReportData::configurationCount; ++i) {
        const QString name = ReportData::configurationLabelName(i);
        const auto* value = findChild<QLabel*>(name);
        const auto* caption = findChild<QLabel*>(name + QStringLiteral("Caption"));
        data.setConfiguration(name, caption ? caption->text() : ReportData::defaultCaption(i),
                              value ? value->text() : QString());
    }
    data.downloadDate = ui->labelDlDate->text();
    // Which lock, in the panel's order: identity, then the two download dates.
    for (const PanelField& field : informationPanelFields(AuditStore(), 0, 0)) {
        if (!ReportData::isInformationLabel(field.objectName))
            continue;
        const auto* value = findChild<QLabel*>(field.objectName);
        const auto* caption = findChild<QLabel*>(field.objectName + QStringLiteral("Caption"));
        const QString text = value ? value->text() : QString();
        data.addInformation(caption ? caption->text() : field.caption, text);
        if (field.objectName == QLatin1String("labelLockName"))
            data.lockName = text;
        else if (field.objectName == QLatin1String("labelLockSN"))
            data.serialNumber = text;
    }
    data.dstApplied = audit->dstApplied;
    return data;
}

void MainWindow::onExportPdf()
{
    exportWithDialog(this, ExportKind::Pdf, [this] { return reportData(); });
}

void MainWindow::onPrint()
{
    if (audit->displayedEvents.isEmpty())
        return;
    printAuditReport(reportData(), this);
}

void MainWindow::onExportXlsx()
{
    exportWithDialog(this, ExportKind::Workbook, [this] { return reportData(); });
}

void MainWindow::requestVersionFile()
{
    // Without a configured update server nothing is sent; the answer comes back on its own.
    updateChecker = new UpdateChecker(this);
    updateChecker->start();
}

// ---------------------------------------------------------------------------------------------
// Daylight-saving correction and filters

void MainWindow::on_pushButton_clicked()
{
    if (audit->dstApplied &&
        MessageBox::question(this, tr("You have already set DST for these events. Do you want "
                                      "to set it again?")) == QMessageBox::No)
        return;
    DstPanelIndexes indexes{};
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = (ui->*dstKeys[i].combo)->currentIndex();
    applyDaylightSaving(*audit, dstRuleFromIndexes(indexes));
    ui->tableWidget->setColumnHidden(dstDateColumn, false);
    ui->tableWidget->setColumnWidth(eventNameColumn, eventNameWidthWithDst);
    fitEventColumn();
    fillEventsTable();
}

void MainWindow::buildFilterBar()
{
    if (!filterBar)
        filterBar = new FilterBar(ui->widget, ui->tableWidget, this);
    filterBar->build();
}

void MainWindow::withFilterBar(void (FilterBar::*step)())
{
    // The bar exists once the window is built; slots may fire before that.
    if (filterBar)
        (filterBar->*step)();
}

void MainWindow::rebuildFilterLists()
{
    withFilterBar(&FilterBar::rebuildLists);
}

void MainWindow::invalidateAlignedLayout()
{
    withFilterBar(&FilterBar::invalidateAlignedLayout);
}

void MainWindow::onSetFilter()
{
    withFilterBar(&FilterBar::setFilter);
}

void MainWindow::onResetFilter()
{
    withFilterBar(&FilterBar::resetFilter);
}
