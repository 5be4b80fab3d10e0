/*
 * Builds the main window of the audit viewer and routes its commands: reading an audit from a lock
 * over a USB bridge, reading or blanking a key, opening and saving audit files, archiving,
 * daylight-saving correction, export and language changes. An incoming audit fills the shared
 * AuditStore, then showLockAudit or showKeyAudit decodes it into the information panel and events
 * table, and showDocument updates the title from m_document. Settings are opened afresh through
 * openSettingsPath for each read or write rather than held open. resetAudit(true) clears the
 * window before each new audit. confirmDiscard guards opening, downloading, reading a key and
 * closing.
 */
#include "app/MainWindow.h"

#include "app/CommandTips.h"
#include "app/DstLists.h"
#include "app/EventColumns.h"
#include "app/FileDrop.h"
#include "app/InterfaceList.h"
#include "app/MainWindowForm.h"
#include "app/PartialDownload.h"
#include "app/RecentFiles.h"
#include "app/Resources.h"
#include "app/SettingsDialog.h"
#include "app/ShownReport.h"
#include "app/StoredGeometry.h"
#include "archive/Archive.h"
#include "audit/AlarmTexts.h"
#include "audit/AuditDecoding.h"
#include "audit/AuditFile.h"
#include "audit/DallasImage.h"
#include "audit/DstCorrection.h"
#include "audit/EventDecoding.h"
#include "audit/IniSettings.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/ExportDialog.h"
#include "dialogs/ReadDallasDialog.h"
#include "dialogs/SelectLockDialog.h"
#include "dialogs/UsersLogDialog.h"
#include "dialogs/WriteDallasDialog.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "update/UpdateChecker.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"
#include "widgets/SortKeyItem.h"

#include <QAction>
#include <QBrush>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Shared by the open and save dialogs; saveAudit adds the .caud suffix when the typed name lacks
// it.
const QString auditFileFilter = QStringLiteral("Corvatex Audit Files (*.caud)");

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_audit(new AuditStore),
      m_blankKeyImage(new DallasImageBytes{})
{
    corvatexInitResources();
    ui->setupUi(this);
    // InterfaceList holds interfaceNames by reference and refills it on refresh, so this window
    // and the list share one name list.
    m_interfaces = std::make_unique<InterfaceList>(interfaceNames, ui->comboBox);
    m_eventColumns = new EventColumns(ui->tableWidget, *m_audit);
    m_dstLists = std::make_unique<DstLists>(DstLists::Lists{
        ui->comboBoxFrom, ui->comboBoxTo, ui->comboBoxFromDay, ui->comboBoxToDay,
        ui->comboBoxFromMonth, ui->comboBoxToMonth, ui->comboBoxAddSub, ui->comboBoxHours});
    // Only connects signals; the menus behind Download, Language, Export and Archive are made
    // later, by rebuildMenus.
    connectCommands();
    auto* recent = new RecentFilesMenu(this);
    recent->attachTo(ui->buttonOpen);
    connect(recent, &RecentFilesMenu::fileChosen, this, &MainWindow::openAuditFile);
    connect(new FileDrop(this), &FileDrop::fileDropped, this, &MainWindow::openAuditFile);

    {
        // The block ends this settings object before the file is opened again further down.
        IniSettings settings(openSettingsPath());
        restoreGeometry(StoredGeometry::onPrimaryScreen(
            settings.value(Setting::mainWindowGeometry.key()).toByteArray()));
        restoreState(settings.value(Setting::mainWindowState.key()).toByteArray());
    }

    m_audit->dstApplied = false;
    m_filtersBuilt = false;
    // Filled before applyStartupLanguage, whose restoreChoice builds the combo box from these
    // names; until then the box is empty.
    interfaceNames = InterfaceList::enumerate();

    // Runs switchLanguage, which also calls setUpTables and rebuildMenus, so the menus, language
    // actions and filter bar exist only after this call.
    applyStartupLanguage();

    m_dstLists->restore(IniSettings(openSettingsPath()));

    m_audit->clearAllBlocks();

    // Last, once the window is set up; the checker is parented to this window.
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
    // activated is emitted only for a choice made by the user, not for the setCurrentIndex in
    // fill, so only real picks reach the settings.
    connect(ui->comboBox, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::storeInterfaceChoice);

    // Keyboard commands of the window, whatever has the focus in it.
    const struct
    {
        const char* name;
        QKeySequence keys;
        void (MainWindow::*slot)();
    } shortcuts[] = {
        {"shortcutNew", QKeySequence(Qt::CTRL | Qt::Key_N), &MainWindow::on_buttonNew_clicked},
        {"shortcutOpen", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::on_buttonOpen_clicked},
        {"shortcutSave", QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::on_buttonSave_clicked},
        {"shortcutPrint", QKeySequence(Qt::CTRL | Qt::Key_P), &MainWindow::onPrint},
        {"shortcutRefresh", QKeySequence(Qt::Key_F5), &MainWindow::on_buttonRefresh_clicked},
        {"shortcutQuit", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::closeWindow},
    };
    // Each action is parented to the window and added to it, so it lives as long as the window;
    // its object name lets it be found by name.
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

// Also records the path in settingsPath, so the member always matches the file most recently
// opened through this method.
QString MainWindow::openSettingsPath()
{
    settingsPath = settingsFilePath();
    return settingsPath;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the user cancels, or when Save was chosen and
    // the save was cancelled or failed.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    // Geometry, window state, the daylight-saving lists and the chosen bridge are written only
    // once the close is confirmed.
    IniSettings settings(openSettingsPath());
    settings.setValue(Setting::mainWindowGeometry.key(), saveGeometry());
    settings.setValue(Setting::mainWindowState.key(), saveState(0));
    m_dstLists->store(settings);
    m_interfaces->storeChoice(settings);
    event->accept();
}

void MainWindow::showDocument()
{
    setWindowTitle(m_document.windowTitle());
    setWindowModified(m_document.isUnsaved());
}

// Every dialog opened here goes through this before exec: the title-bar help button is removed and
// the window's icon is reused.
void MainWindow::prepareDialog(QDialog* dialog)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowIcon(windowIcon());
}

// ---------------------------------------------------------------------------------------------
// The audit on show

void MainWindow::resetAudit(bool clearBuffers)
{
    // clearBuffers false is the redraw case used by setUpTables, which then decodes the same audit
    // again. true starts a new audit and also drops the lock's names and hours, the status message
    // and the document state.
    ui->tableWidget->setRowCount(0);
    ui->tableWidget_2->setRowCount(0);
    ui->tabWidget->setCurrentIndex(0);
    for (QLabel* value : ui->informationValues)
        value->clear();
    for (QLabel* value : ui->configurationValues)
        value->clear();
    ui->labelDlDate->clear();
    ui->labelDlDate2->clear();
    m_audit->reset(clearBuffers);
    if (clearBuffers) {
        // Another audit, maybe of another lock: its names come with its archiving.
        m_names = UserNames();
        m_lockHours = Archive::LockHours();
        // A new audit: what the status line said of the last one goes with it.
        statusBar()->clearMessage();
        m_document.clear();
        showDocument();
    }
    // Cleared in both cases, so a redrawn audit shows uncorrected dates until the correction is
    // run again.
    dallasImageLength = 0;
    m_audit->dstApplied = false;
    m_eventColumns->showDstDate(false);
}

void MainWindow::setUpTables()
{
    // Runs after each language switch and after the settings dialog, and reads the display
    // settings afresh so new date and hour formats apply.
    const DisplaySettings display = DisplaySettings::read();
    m_eventColumns->setUp(display.dateFormat, display.hourFormat);

    QTableWidget* users = ui->tableWidget_2;
    users->setColumnCount(3);
    users->setColumnWidth(0, 150);
    users->setColumnWidth(1, 150);
    users->setColumnWidth(2, 250);
    users->setHorizontalHeaderLabels({tr("User"), tr("Status"), tr("Opening mode")});
    users->horizontalHeader()->setStretchLastSection(false);

    // A non-empty events table means an audit is on show. It is decoded again from the store, so
    // its texts are rebuilt with the current language and formats.
    if (ui->tableWidget->rowCount() > 0) {
        resetAudit(false);
        // auditFromLock is set by the download, the key read or the loaded file, and picks the
        // decoder here as well.
        if (m_audit->auditFromLock) {
            showLockAudit();
        } else {
            // Shown whatever the image reports: after a data error the store is empty.
            parseDallasImage();
            fillInformationPanel();
            fillEventsTable();
        }
    }

    // The bar is built even with no audit loaded; m_filtersBuilt is set only here.
    buildFilterBar();
    m_filtersBuilt = true;
    m_eventColumns->fit();
    CommandTips::apply(ui);
    showDocument();
}

void MainWindow::fillInformationPanel()
{
    const DisplaySettings display = DisplaySettings::read();
    const QVector<PanelField> fields =
        informationPanelFields(*m_audit, display.dateFormat, display.hourFormat);
    // Each field names the label it goes in; a field whose label is not found is skipped.
    for (const PanelField& field : fields) {
        if (auto* label = findChild<QLabel*>(field.objectName))
            label->setText(field.value);
    }
    ui->labelDlDate->setText(m_document.markedLabel(ui->labelDlDate->text()));

    const QVector<QStringList> rows = usersTableRows(m_audit->lockInfo);
    QTableWidget* users = ui->tableWidget_2;
    // Setting zero rows first deletes the old items, so the new rows start empty.
    users->setRowCount(0);
    users->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        // Cells beyond the table's columns are ignored, three since setUpTables.
        for (int column = 0; column < rows[row].size() && column < users->columnCount(); ++column)
            users->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
}

void MainWindow::fillEventsTable()
{
    const DisplaySettings display = DisplaySettings::read();
    QTableWidget* table = ui->tableWidget;
    // Painting stays off while the table is rebuilt and is turned back on before the filter lists
    // follow.
    table->setUpdatesEnabled(false);
    // A lock with names gets the Name column after the others; without, the table is as ever.
    const bool named = !m_names.isEmpty();
    // With names the table gets EventColumns::count + 1 columns, and the Name column sits at index
    // EventColumns::count.
    const int columns = EventColumns::count + (named ? 1 : 0);
    // Taken before setColumnCount, so widths and the filter bar are redone only when the Name
    // column has just appeared or gone.
    const bool columnsChanged = table->columnCount() != columns;
    table->setColumnCount(columns);
    if (named) {
        table->setHorizontalHeaderItem(EventColumns::count,
                                       new QTableWidgetItem(ExportTexts::nameColumnTitle()));
    }
    // Worked out once, outside the row loop, for standOutText.
    const BusinessHours hours = m_lockHours.effective(readDefaultBusinessHours());
    {
        // Held for this block only, so the rows are filled in store order; with sorting active,
        // setItem could move a row while it is being filled.
        const SortingPause unsorted(table);
        table->setRowCount(0);
        AuditEventList& events = m_audit->displayedEvents;
        table->setRowCount(events.size());
        for (int row = 0; row < events.size(); ++row) {
            AuditEvent& event = events[row];
            // The event itself takes its 1-based display position, so row 0 gets "1", and the
            // store's events carry the numbers shown.
            event.text = QString::number(row + 1);
            const QStringList cells = eventRowTexts(event, display.dateFormat, display.hourFormat);
            for (int column = 0; column < EventColumns::count && column < cells.size(); ++column) {
                QTableWidgetItem* item = EventColumns::cell(event, row, column, cells[column]);
                // Uncertain corrected dates stand out once a correction has run.
                if (column == EventColumns::dstDate && isDstMarked(*m_audit, event))
                    item->setBackground(QBrush(Qt::yellow));
                table->setItem(row, column, item);
            }
            if (named) {
                table->setItem(row, EventColumns::count,
                               new SortKeyItem(m_names.nameOfEvent(event.code, event.user), row));
            }
            EventMarks::markRow(table, row, standOutText(event.code, event.time, hours),
                                EventColumns::eventName);
        }
    }
    if (columnsChanged) {
        if (named)
            table->resizeColumnToContents(EventColumns::count);
        m_eventColumns->fit();
        if (m_filterBar)
            buildFilterBar(); // the Name list comes and goes with the column
    }
    table->setUpdatesEnabled(true);
    // Brings the filter lists in line with the rows just shown; it does nothing before the bar
    // exists.
    rebuildFilterLists();
}

bool MainWindow::parseDallasImage()
{
    // Decodes the key image into the store. Its messages are shown in order, critical ones as
    // error boxes, each without a parent window.
    const DallasParseResult result = decodeKeyAudit(*m_audit, DisplaySettings::read().auditType);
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
    // false stops showKeyAudit from filling the panel and table.
    return result.ok;
}

void MainWindow::showLockAudit()
{
    // The lock path has no failure result: whatever the blocks decode to is shown.
    decodeLockAudit(*m_audit, DisplaySettings::read().auditType);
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

void MainWindow::loadLanguage(const QString& code)
{
    m_languages.load(code);
}

void MainWindow::switchLanguage(LanguageSwitch::Language language)
{
    // The translators change before retranslateUi, setUpTables and rebuildMenus, so the form, the
    // table headers and the new menus all take the new texts.
    loadLanguage(LanguageSwitch::code(language));
    ui->retranslateUi(this);
    setUpTables();
    rebuildMenus();
    {
        IniSettings settings(openSettingsPath());
        LanguageSwitch::store(settings, language);
    }
    // The actions exist only once rebuildMenus has run above; exactly one is checked, matching the
    // language just stored.
    m_actionItalian->setChecked(language == LanguageSwitch::Italian);
    m_actionEnglish->setChecked(language == LanguageSwitch::English);
    m_actionSpanish->setChecked(language == LanguageSwitch::Spanish);
}

void MainWindow::onLangIt()
{
    switchLanguage(LanguageSwitch::Italian);
}

void MainWindow::onLangEn()
{
    switchLanguage(LanguageSwitch::English);
}

void MainWindow::onLangEs()
{
    switchLanguage(LanguageSwitch::Spanish);
}

void MainWindow::applyStartupLanguage()
{
    // Goes through the same slots as the menu, so at startup the tables and menus are also built
    // and the choice is written back.
    switch (LanguageSwitch::stored(IniSettings(openSettingsPath()))) {
    case LanguageSwitch::Italian:
        onLangIt();
        break;
    case LanguageSwitch::Spanish:
        onLangEs();
        break;
    case LanguageSwitch::English:
        onLangEn();
        break;
    }
    ui->tabWidget->setCurrentIndex(0);
    // The bridge chosen last time, when it is still there.
    m_interfaces->restoreChoice(IniSettings(openSettingsPath()));
}

// Called on every language change, because the menu texts go through tr; the language names stay
// in their own language.
void MainWindow::rebuildMenus()
{
    // The old menus may be the ones whose action is running right now.
    for (QMenu* old : {m_downloadMenu, m_languageMenu, m_exportMenu, m_archiveMenu}) {
        if (old) {
            // setParent(nullptr) takes the menu out of the window's children at once, and
            // deleteLater frees it once control is back in the event loop.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }

    m_downloadMenu = new QMenu(this);
    m_downloadMenu->setObjectName(QStringLiteral("menuDownload"));
    QAction* auditAction = m_downloadMenu->addAction(
        QIcon(QStringLiteral(":/Resources/page_table_32.png")), tr("Audit"));
    auditAction->setObjectName(QStringLiteral("actionDownloadAudit"));
    connect(auditAction, &QAction::triggered, this, &MainWindow::on_btnDownlad_clicked);
    QAction* usersLog = m_downloadMenu->addAction(QIcon(QStringLiteral(":/Resources/users_32.png")),
                                                  tr("Users log"));
    usersLog->setObjectName(QStringLiteral("actionUsersLog"));
    connect(usersLog, &QAction::triggered, this, &MainWindow::on_btnLog_clicked);
    ui->btnDownlad->setMenu(m_downloadMenu);

    m_languageMenu = new QMenu(this);
    m_languageMenu->setObjectName(QStringLiteral("menuLanguage"));
    m_actionItalian = m_languageMenu->addAction(QIcon(QStringLiteral(":/Resources/Italy.png")),
                                                QStringLiteral("Italiano"));
    m_actionItalian->setObjectName(QStringLiteral("actionItalian"));
    m_actionEnglish = m_languageMenu->addAction(
        QIcon(QStringLiteral(":/Resources/United Kingdom.png")), QStringLiteral("English"));
    m_actionEnglish->setObjectName(QStringLiteral("actionEnglish"));
    m_actionSpanish = m_languageMenu->addAction(QIcon(QStringLiteral(":/Resources/Spain.png")),
                                                QStringLiteral("Espa\u00f1ol"));
    m_actionSpanish->setObjectName(QStringLiteral("actionSpanish"));
    for (QAction* action : {m_actionItalian, m_actionEnglish, m_actionSpanish})
        action->setCheckable(true);
    connect(m_actionItalian, &QAction::triggered, this, &MainWindow::onLangIt);
    connect(m_actionEnglish, &QAction::triggered, this, &MainWindow::onLangEn);
    connect(m_actionSpanish, &QAction::triggered, this, &MainWindow::onLangEs);
    ui->btnLanguage->setMenu(m_languageMenu);

    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("menuExport"));
    QAction* pdf = m_exportMenu->addAction(QIcon(QStringLiteral(":/Resources/if_pdf_272705.png")),
                                           tr("Export to Pdf"));
    pdf->setObjectName(QStringLiteral("actionExportPdf"));
    connect(pdf, &QAction::triggered, this, &MainWindow::onExportPdf);
    QAction* xlsx = m_exportMenu->addAction(
        QIcon(QStringLiteral(":/Resources/if_excel_272703.png")), tr("Export to Excel"));
    xlsx->setObjectName(QStringLiteral("actionExportXlsx"));
    connect(xlsx, &QAction::triggered, this, &MainWindow::onExportXlsx);
    ui->buttonExport->setMenu(m_exportMenu);

    // The button opens the archive; its menu also reaches the names of the lock on show.
    m_archiveMenu = new QMenu(this);
    m_archiveMenu->setObjectName(QStringLiteral("menuArchive"));
    QAction* browse = m_archiveMenu->addAction(QIcon(QStringLiteral(":/Resources/Archive.png")),
                                               tr("Browse the archive..."));
    browse->setObjectName(QStringLiteral("actionBrowseArchive"));
    connect(browse, &QAction::triggered, this, &MainWindow::on_buttonArchive_clicked);
    m_actionUserNames = m_archiveMenu->addAction(tr("User names..."));
    m_actionUserNames->setObjectName(QStringLiteral("actionUserNames"));
    connect(m_actionUserNames, &QAction::triggered, this, &MainWindow::onUserNames);
    // The check runs each time the menu opens. User names stays disabled while the audit on show
    // has no serial number, as onUserNames also requires.
    connect(m_archiveMenu, &QMenu::aboutToShow, this,
            [this] { m_actionUserNames->setEnabled(!m_audit->lockInfo.serialNumber.isEmpty()); });
    ui->buttonArchive->setMenu(m_archiveMenu);
}

// ---------------------------------------------------------------------------------------------
// Commands

void MainWindow::storeInterfaceChoice()
{
    IniSettings settings(openSettingsPath());
    m_interfaces->choose(settings);
}

void MainWindow::on_buttonRefresh_clicked()
{
    m_interfaces->refresh();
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
    // Returns false with no events on show; the toolbar button ignores the result, and
    // confirmDiscard uses it.
    if (m_audit->displayedEvents.isEmpty())
        return false;
    // Saved before: that file; else a name from the lock and the date, where files went last.
    const QString offered = m_document.filePath().isEmpty()
                                ? m_document.suggestedPath(FileDialog::lastFolder())
                                : m_document.filePath();
    // An empty name means the dialog was cancelled.
    QString fileName = FileDialog::getSaveFileName(this, QString(), offered, auditFileFilter);
    if (fileName.isEmpty())
        return false;
    // "lock42" becomes "lock42.caud", while "A.CAUD" is kept as it is.
    if (!fileName.endsWith(QStringLiteral(".caud"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".caud");
    AuditFile file;
    if (!file.save(fileName, *m_audit, ui->labelDlDate->text())) {
        // Reported rather than dropped: the old file, if any, is still intact.
        MessageBox::critical(this, file.errorString(), file.reason());
        return false;
    }
    // The document takes the new path only after a successful write, so after a failed save the
    // old title and path remain.
    m_document.saved(fileName);
    {
        IniSettings settings(openSettingsPath());
        RecentFiles::add(settings, fileName);
    }
    showDocument();
    statusBar()->showMessage(tr("Saved to %1").arg(QDir::toNativeSeparators(fileName)));
    return true;
}

bool MainWindow::confirmDiscard()
{
    // There is nothing to ask when the document is saved or empty. Cancel, or closing the box,
    // returns false, and so does Save when that save is cancelled or fails.
    if (!m_document.isUnsaved() || m_audit->displayedEvents.isEmpty())
        return true;
    const QMessageBox::StandardButton answer =
        MessageBox::question(this, tr("The audit has not been saved. Save it now?"), QString(),
                             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return saveAudit();
    if (answer == QMessageBox::Discard) {
        m_document.discarded();
        return true;
    }
    return false;
}

void MainWindow::on_buttonOpen_clicked()
{
    if (!confirmDiscard())
        return;
    // The audit is cleared before the file dialog opens, so cancelling the dialog leaves an empty
    // window.
    resetAudit(true);
    const QString fileName =
        FileDialog::getOpenFileName(this, QString(), QString(), auditFileFilter);
    if (!fileName.isEmpty())
        loadAuditFile(fileName);
}

void MainWindow::openAuditFile(const QString& fileName)
{
    // Reached from the recent-files menu and from a dropped file, with the name already known.
    if (!confirmDiscard())
        return;
    resetAudit(true);
    loadAuditFile(fileName);
}

void MainWindow::loadAuditFile(const QString& fileName)
{
    AuditFile file;
    IniSettings settings(openSettingsPath());
    if (!file.load(fileName, *m_audit)) {
        // Nothing of a rejected file stays on show, nor in the recent files.
        resetAudit(true);
        RecentFiles::remove(settings, fileName);
        MessageBox::critical(this, file.errorString(), QDir::toNativeSeparators(fileName));
        return;
    }
    RecentFiles::add(settings, fileName);
    // The file's label becomes both the document's label and the download-date text on show.
    m_document.opened(fileName, file.label());
    ui->labelDlDate->setText(file.label());
    // auditFromLock comes from the loaded file, so the matching decoder runs.
    if (m_audit->auditFromLock)
        showLockAudit();
    else
        showKeyAudit();
    showDocument();
    // Like the download it was, a partial one stays out of the archive.
    if (!m_document.isPartial())
        addToArchive(Archive::File, file.label());
}

bool MainWindow::interfaceAttached()
{
    // Enumerates again each time, so a cable plugged in after start is found; refresh also refills
    // the box and keeps the choice when it is still there.
    m_interfaces->refresh();
    if (!interfaceNames.isEmpty())
        return true;
    MessageBox::critical(this, tr("Unable to find any USB interface"),
                         InterfaceList::noInterfaceHelp());
    return false;
}

void MainWindow::on_btnDownlad_clicked()
{
    // The bridge is checked before the discard question, so with no bridge the user is not asked
    // to save.
    if (!interfaceAttached() || !confirmDiscard())
        return;
    // auditFromLock is set before the reset, which leaves it alone; setUpTables later relies on it
    // to pick the decoder.
    m_audit->dallasImage.fill(0);
    m_audit->auditFromLock = true;
    resetAudit(true);

    int eventCount = 0;
    bool onlyNew = false;
    SelectLockDialog selectLock(this, &eventCount, &onlyNew);
    prepareDialog(&selectLock);
    // Cancelling the lock selection returns with the window already cleared.
    if (selectLock.exec() != QDialog::Accepted)
        return;
    // The worker thread opens its own connection to the same archive.
    const QString lookupLocation = m_archive.lookupLocation(onlyNew);

    bool accepted = false;
    bool wholeLog = false;
    int received = 0;
    QString counts;
    {
        // The dialog writes straight into the store's blocks through these pointers. Its results
        // are read before it is destroyed at the end of this block.
        DownloadAuditDialog download(this, m_interfaces->currentIndex(),
                                     m_interfaces->currentName(), &m_audit->keypadInfoBlock,
                                     &m_audit->lockIdentityBlock, &m_audit->lockStatusBlock,
                                     &m_audit->lockConfigBlock, &m_audit->eventRecordBuffer,
                                     &m_audit->timeChangeBlock, eventCount, lookupLocation);
        prepareDialog(&download);
        accepted = download.exec() == QDialog::Accepted;
        // Read even when the download failed, so that a partial download can still be kept.
        received = download.eventsKept();
        wholeLog = download.readWholeLog();
        if (accepted && download.completedFromArchive())
            counts = DownloadAuditWorker::archiveCountsText(download.eventsFromLock(),
                                                            download.eventsFromArchive());
    }
    if (!accepted) {
        // The failure has been reported; events that arrived before it need not be lost.
        const PartialDownload partial(received);
        // When nothing can be kept, or the user answers no, the cleared window stays empty.
        if (!partial.canKeep() ||
            MessageBox::question(this, partial.question()) != QMessageBox::Yes)
            return;
        partial.keepIn(*m_audit);
    }
    m_audit->lockInfo.downloadPcTime = QDateTime::currentDateTime();
    // -1 marks a complete download; otherwise the number of events kept is passed on, and
    // partialStatus describes it below.
    m_document.downloaded(DownloadAuditWorker::archiveSerialNumber(m_audit->lockIdentityBlock),
                          m_audit->lockInfo.downloadPcTime, accepted ? -1 : received);
    showLockAudit();
    showDocument();
    // The dialog closes as it finishes: where the events came from stays in view here.
    if (!accepted)
        counts = m_document.partialStatus();
    if (!counts.isEmpty())
        statusBar()->showMessage(counts);
    // Only a completed download goes to the archive, and wholeLog tells the archive whether the
    // whole log was read.
    if (accepted)
        addToArchive(Archive::Download, ui->labelDlDate->text(), wholeLog);
}

void MainWindow::on_btnLog_clicked()
{
    // Uses the names from the last enumeration and does not enumerate again, unlike
    // interfaceAttached.
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"),
                             InterfaceList::noInterfaceHelp());
        return;
    }
    // Zeroed so nothing of an earlier log stays in the buffer.
    m_audit->usersLogBuffer.fill(0);
    UsersLogDialog usersLog(this, m_interfaces->currentIndex(), m_interfaces->currentName(),
                            &m_audit->usersLogBuffer);
    prepareDialog(&usersLog);
    usersLog.exec();
}

void MainWindow::on_buttonReadDallas_clicked()
{
    if (!interfaceAttached() || !confirmDiscard())
        return;
    m_audit->auditFromLock = false;
    resetAudit(true);
    bool completed = false;
    // The programmer is always bridge 0; the name only labels the dialog.
    ReadDallasDialog readKey(this, m_interfaces->currentName(), &m_audit->dallasImage,
                             int(AuditStore::dallasImageSize / 32), &completed);
    prepareDialog(&readKey);
    readKey.exec();
    // The dialog sets completed; after a cancelled or failed read the window stays cleared.
    if (completed) {
        showKeyAudit();
        // Runs after decoding, so the serial number recorded is the one of the key just read.
        m_document.keyRead(m_audit->lockInfo.serialNumber, QDateTime::currentDateTime());
        showDocument();
        addToArchive(Archive::KeyRead, ui->labelDlDate->text());
    }
}

void MainWindow::on_buttonWriteDallas_clicked()
{
    if (!interfaceAttached())
        return;
    // Erasing a key is never what Enter does.
    if (MessageBox::question(this,
                             tr("Warning: this operation will delete all data in Dallas key. Do "
                                "you want to proceed?"),
                             QString(), QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) == QMessageBox::No)
        return;
    // The blank image has a buffer of its own: the audit on show (and its key image) stays.
    dallasImageLength = prepareBlankDallasImage(*m_blankKeyImage);
    // The dialog gets the blank buffer and the length prepared just above.
    WriteDallasDialog writeKey(this, m_interfaces->currentName(), m_blankKeyImage.get(),
                               dallasImageLength);
    prepareDialog(&writeKey);
    writeKey.exec();
    // A failed or cancelled write leaves the status line unchanged.
    if (writeKey.succeeded())
        statusBar()->showMessage(tr("The Dallas audit key has been created."));
}

void MainWindow::on_buttonArchive_clicked()
{
    m_archive.browse(this, m_audit->lockInfo.serialNumber);
}

void MainWindow::addToArchive(int source, const QString& label, bool wholeLog)
{
    // The archive fills details with the names and hours it holds for this lock, and
    // applyLockDetails redraws only if they differ.
    WindowArchive::LockDetails details;
    m_archive.add(this, *m_audit, source, label, wholeLog, &details);
    applyLockDetails(details);
}

void MainWindow::applyLockDetails(const WindowArchive::LockDetails& details)
{
    // Compared first, so an unchanged answer does not rebuild the whole events table.
    if (details.names == m_names && details.hours == m_lockHours)
        return;
    m_names = details.names;
    m_lockHours = details.hours;
    // Redrawn so the Name column and the business-hours marks follow the new details.
    fillEventsTable();
}

void MainWindow::onUserNames()
{
    const QString serial = m_audit->lockInfo.serialNumber;
    // The names are kept under the lock's serial number, so an audit without one has nothing to
    // edit.
    if (serial.isEmpty())
        return;
    WindowArchive::LockDetails details;
    if (m_archive.editNames(this, serial, details))
        applyLockDetails(details);
}

void MainWindow::on_buttonAbout_clicked()
{
    runAboutDialog(this);
}

ReportData MainWindow::reportData() const
{
    // Built from the window and its two tables as shown, plus whether the daylight-saving
    // correction has run.
    return ShownReport::read(*this, *ui->tableWidget, *ui->tableWidget_2, m_audit->dstApplied);
}

void MainWindow::onExportPdf()
{
    exportWithDialog(this, ExportKind::Pdf, [this] { return reportData(); });
}

void MainWindow::onPrint()
{
    // Without events there is nothing to print, so no print dialog opens.
    if (m_audit->displayedEvents.isEmpty())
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
    m_updateChecker = new UpdateChecker(this);
    m_updateChecker->start();
}

// ---------------------------------------------------------------------------------------------
// Daylight-saving correction and filters

void MainWindow::on_pushButton_clicked()
{
    // A second run needs confirmation; answering No keeps the events as they are.
    if (m_audit->dstApplied &&
        MessageBox::question(this, tr("You have already set DST for these events. Do you want "
                                      "to set it again?")) == QMessageBox::No)
        return;
    // The rule comes from the current indexes of the eight daylight-saving combo boxes given to
    // DstLists.
    applyDaylightSaving(*m_audit, dstRuleFromIndexes(m_dstLists->indexes()));
    m_eventColumns->showDstDate(true);
    // Refilled so the corrected date column and its yellow marks appear.
    fillEventsTable();
}

void MainWindow::buildFilterBar()
{
    // Created once, on the first call, and rebuilt on each later one, such as after a language
    // change or when the Name column comes or goes.
    if (!m_filterBar)
        m_filterBar = new FilterBar(ui->widget, ui->tableWidget, this);
    m_filterBar->build();
    // The search bar is attached again after each build.
    m_filterBar->attachSearch(ui->searchBar);
}

void MainWindow::withFilterBar(void (FilterBar::*step)())
{
    // The bar exists once the window is built; slots may fire before that.
    if (m_filterBar)
        (m_filterBar->*step)();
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
