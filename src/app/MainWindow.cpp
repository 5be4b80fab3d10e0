#include "MainWindow.h"

#include "AuditFile.h"
#include "DallasImage.h"
#include "DownloadAuditDialog.h"
#include "DstCorrection.h"
#include "EventDecoding.h"
#include "ExcelExport.h"
#include "FileDialog.h"
#include "FilterBar.h"
#include "LockInfoDecoding.h"
#include "MainWindowForm.h"
#include "MessageBox.h"
#include "PdfReport.h"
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

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSettings>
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

// Settings keys of the daylight-saving lists, in the order they are restored and stored.
struct DstKey
{
    const char* key;
    QComboBox* Ui::MainWindow::*combo;
};

const DstKey dstKeys[] = {
    {"From", &Ui::MainWindow::comboBoxFrom},
    {"To", &Ui::MainWindow::comboBoxTo},
    {"FromDay", &Ui::MainWindow::comboBoxFromDay},
    {"ToDay", &Ui::MainWindow::comboBoxToDay},
    {"FromMonth", &Ui::MainWindow::comboBoxFromMonth},
    {"ToMonth", &Ui::MainWindow::comboBoxToMonth},
    {"AddSub", &Ui::MainWindow::comboBoxAddSub},
    {"Hours", &Ui::MainWindow::comboBoxHours},
};

constexpr int eventColumnCount = 7;
constexpr int dstDateColumn = 3;
constexpr int eventNameColumn = 5;
constexpr int eventNameWidth = 470;
constexpr int eventNameWidthWithDst = 320;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), audit(new AuditStore)
{
    corvatexInitResources();
    ui->setupUi(this);
    connectCommands();

    {
        QSettings settings(openSettingsPath(), QSettings::IniFormat);
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize();
        restoreGeometry(geometryWithin(
            settings.value(QStringLiteral("mainWindowGeometry")).toByteArray(), available));
        restoreState(settings.value(QStringLiteral("mainWindowState")).toByteArray());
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
            const int index = settings.value(QString::fromLatin1(entry.key), 0).toInt();
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
        }
    }

    audit->clearAllBlocks();

    networkManager = new QNetworkAccessManager(this);
    connect(networkManager, &QNetworkAccessManager::finished, this, &MainWindow::downloadFinished);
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
    connect(ui->buttonNew, &QToolButton::clicked, this, &MainWindow::on_buttonNew_clicked);
    connect(ui->buttonReadDallas, &QToolButton::clicked, this,
            &MainWindow::on_buttonReadDallas_clicked);
    connect(ui->btnSettings, &QToolButton::clicked, this, &MainWindow::on_btnSettings_clicked);
    connect(ui->buttonSave, &QToolButton::clicked, this, &MainWindow::on_buttonSave_clicked);
    connect(ui->buttonOpen, &QToolButton::clicked, this, &MainWindow::on_buttonOpen_clicked);
    connect(ui->buttonWriteDallas, &QToolButton::clicked, this,
            &MainWindow::on_buttonWriteDallas_clicked);
    connect(ui->pushButton, &QPushButton::clicked, this, &MainWindow::on_pushButton_clicked);
    // Download, Language and Export only open their menus; the commands are the menu actions.
}

QString MainWindow::openSettingsPath()
{
    settingsPath = settingsFilePath();
    return settingsPath;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QSettings settings(openSettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("mainWindowGeometry"), saveGeometry());
    settings.setValue(QStringLiteral("mainWindowState"), saveState(0));
    for (const DstKey& entry : dstKeys)
        settings.setValue(QString::fromLatin1(entry.key), (ui->*entry.combo)->currentIndex());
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
    dallasImageLength = 0;
    audit->dstApplied = false;
    ui->tableWidget->setColumnHidden(dstDateColumn, true);
    ui->tableWidget->setColumnWidth(eventNameColumn, eventNameWidth);
}

void MainWindow::setUpTables()
{
    QTableWidget* events = ui->tableWidget;
    events->setColumnCount(eventColumnCount);
    const int eventWidths[eventColumnCount] = {40, 110, 150, 150, 150, eventNameWidth, 80};
    for (int column = 0; column < eventColumnCount; ++column)
        events->setColumnWidth(column, eventWidths[column]);
    events->setHorizontalHeaderLabels({tr("#"), tr("Device"), tr("Date"), tr("Date with DST"),
                                       tr("User"), tr("Event"), tr("Event ID")});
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
            parseDallasImage();
            fillInformationPanel();
            mergeEvents();
            applyAuditType();
            fillEventsTable();
        }
    }

    buildFilterBar();
    filtersBuilt = true;
}

void MainWindow::decodeLockRecords()
{
    ::decodeLockRecords(*audit);
}

void MainWindow::decodeLockInfo()
{
    ::decodeLockInfo(*audit);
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

void MainWindow::mergeEvents()
{
    ::mergeEvents(*audit);
}

void MainWindow::applyAuditType()
{
    ::applyAuditType(*audit, DisplaySettings::read().auditType);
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
    const DallasParseResult result = ::parseDallasImage(*audit);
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
    decodeLockRecords();
    decodeLockInfo();
    fillInformationPanel();
    mergeEvents();
    applyAuditType();
    fillEventsTable();
}

void MainWindow::showKeyAudit()
{
    if (!parseDallasImage())
        return;
    fillInformationPanel();
    mergeEvents();
    applyAuditType();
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
        settings.setValue(QStringLiteral("Language"), storedValue);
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
    const int stored = QSettings(openSettingsPath(), QSettings::IniFormat)
                           .value(QStringLiteral("Language"), 1)
                           .toInt();
    if (stored == 0)
        onLangIt();
    else if (stored == 2)
        onLangEs();
    else
        onLangEn();
    ui->tabWidget->setCurrentIndex(0);
    ui->comboBox->addItems(interfaceNames);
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
    interfaceNames = enumerateInterfaces();
    ui->comboBox->clear();
    ui->comboBox->addItems(interfaceNames);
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
    if (audit->displayedEvents.isEmpty())
        return;
    const QString fileName =
        FileDialog::getSaveFileName(this, QString(), QString(), auditFileFilter);
    if (fileName.isEmpty())
        return;
    AuditFile file;
    if (!file.save(fileName, *audit, ui->labelDlDate->text())) {
        // Reported rather than dropped: the old file, if any, is still intact.
        MessageBox::critical(this, file.errorString());
        return;
    }
    MessageBox::information(this, tr("Done"));
}

void MainWindow::on_buttonOpen_clicked()
{
    resetAudit(true);
    const QString fileName =
        FileDialog::getOpenFileName(this, QString(), QString(), auditFileFilter);
    if (fileName.isEmpty())
        return;
    AuditFile file;
    if (!file.load(fileName, *audit)) {
        // Nothing of a rejected file stays on show.
        resetAudit(true);
        MessageBox::critical(this, file.errorString());
        return;
    }
    ui->labelDlDate->setText(file.label());
    if (audit->auditFromLock)
        showLockAudit();
    else
        showKeyAudit();
}

void MainWindow::on_btnDownlad_clicked()
{
    refreshInterfaceList();
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"));
        return;
    }
    audit->dallasImage.fill(0);
    audit->auditFromLock = true;
    resetAudit(true);

    int eventCount = 0;
    SelectLockDialog selectLock(this, &eventCount);
    prepareDialog(&selectLock);
    if (selectLock.exec() != QDialog::Accepted)
        return;

    const int index = currentInterfaceIndex();
    DownloadAuditDialog download(this, index, interfaceNames.value(index), &audit->keypadInfoBlock,
                                 &audit->lockIdentityBlock, &audit->lockStatusBlock,
                                 &audit->lockConfigBlock, &audit->eventRecordBuffer,
                                 &audit->timeChangeBlock, eventCount);
    prepareDialog(&download);
    if (download.exec() != QDialog::Accepted)
        return;
    audit->lockInfo.downloadPcTime = QDateTime::currentDateTime();
    showLockAudit();
}

void MainWindow::on_btnLog_clicked()
{
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"));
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
    refreshInterfaceList();
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"));
        return;
    }
    audit->auditFromLock = false;
    resetAudit(true);
    bool completed = false;
    // The programmer is always bridge 0; the name only labels the dialog.
    ReadDallasDialog readKey(this, interfaceNames.value(currentInterfaceIndex()),
                             &audit->dallasImage, int(AuditStore::dallasImageSize / 32),
                             &completed);
    prepareDialog(&readKey);
    readKey.exec();
    if (completed)
        showKeyAudit();
}

void MainWindow::on_buttonWriteDallas_clicked()
{
    refreshInterfaceList();
    if (interfaceNames.isEmpty()) {
        MessageBox::critical(this, tr("Unable to find any USB interface"));
        return;
    }
    if (MessageBox::question(this, tr("Warning: this operation will delete all data in Dallas "
                                      "key. Do you want to proceed?")) == QMessageBox::No)
        return;
    dallasImageLength = prepareBlankDallasImage(*audit);
    WriteDallasDialog writeKey(this, interfaceNames.value(currentInterfaceIndex()),
                               &audit->dallasImage, dallasImageLength);
    prepareDialog(&writeKey);
    writeKey.exec();
}

int MainWindow::currentInterfaceIndex() const
{
    return std::max(0, ui->comboBox->currentIndex());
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
    data.dstApplied = audit->dstApplied;
    return data;
}

void MainWindow::onExportPdf()
{
    const QString fileName = FileDialog::getSaveFileName(this, QString(), QString(),
                                                         QStringLiteral("Pdf Files (*.pdf)"));
    if (fileName.isEmpty()) {
        MessageBox::critical(this, tr("No audit to export"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    QString error;
    const bool written = writeAuditReport(reportData(), fileName, &error);
    QApplication::restoreOverrideCursor();
    if (written)
        MessageBox::information(this, tr("Audit successfully exported"));
    else
        MessageBox::critical(this, error);
}

void MainWindow::onExportXlsx()
{
    const QString fileName = FileDialog::getSaveFileName(this, QString(), QString(),
                                                         QStringLiteral("Excel Files (*.xlsx)"));
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    QString error;
    const bool written = writeAuditWorkbook(reportData(), fileName, &error);
    QApplication::restoreOverrideCursor();
    if (written)
        MessageBox::information(this, tr("Audit successfully exported"));
    else
        MessageBox::critical(this, error);
}

void MainWindow::requestVersionFile()
{
    // Without a configured update server nothing is sent.
    updateChecker = new UpdateChecker(networkManager, this);
    updateChecker->start();
}

void MainWindow::downloadFinished(QNetworkReply* reply)
{
    if (!updateChecker || !updateChecker->handleReply(reply)) {
        if (reply)
            reply->deleteLater();
    }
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
    fillEventsTable();
}

void MainWindow::buildFilterBar()
{
    if (!filterBar)
        filterBar = new FilterBar(ui->widget, ui->tableWidget, this);
    filterBar->build();
}

void MainWindow::rebuildFilterLists()
{
    if (filterBar)
        filterBar->rebuildLists();
}

void MainWindow::invalidateAlignedLayout()
{
    if (filterBar)
        filterBar->invalidateAlignedLayout();
}

void MainWindow::onSetFilter()
{
    if (filterBar)
        filterBar->setFilter();
}

void MainWindow::onResetFilter()
{
    if (filterBar)
        filterBar->resetFilter();
}
