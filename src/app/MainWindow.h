#pragma once

#include "app/AuditDocument.h"
#include "app/LanguageSwitch.h"
#include "app/WindowArchive.h"
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "export/ReportData.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class DstLists;
class EventColumns;
class FilterBar;
class InterfaceList;
class QAction;
class QCloseEvent;
class QDialog;
class QMenu;
class UpdateChecker;

namespace Ui {
class MainWindow;
}

// The program's one window: the command row, the events, configuration and users tabs, and the
// audit on show. Every decode step is a thin call into the audit library.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Empties tables, value labels and event lists; with clearBuffers also the raw blocks that
    // every load rewrites.
    void resetAudit(bool clearBuffers);
    // Columns and headers of both tables, a redisplay of the audit on show from its raw
    // blocks, and the filter bar.
    void setUpTables();

    // The view steps of the decode sequence; showLockAudit and showKeyAudit run the store's
    // steps (decodeLockRecords, decodeLockInfo, mergeEvents, applyAuditType) through the one
    // entry point (AuditDecoding.h) and then these.
    void fillInformationPanel();
    void fillEventsTable();
    // Checks and decodes dallasImage (then merge and audit type), showing its messages; false
    // after a data error.
    bool parseDallasImage();
    // The whole sequence for lock data, and for key data.
    void showLockAudit();
    void showKeyAudit();

    // Languages: "it", "en" or "es" (LanguageSwitch holds the translators).
    void loadLanguage(const QString& code);
    void applyStartupLanguage();
    QString language() const { return m_languages.current(); }

    // What the window shows, as the exports read it: every row (filtered ones too), the yellow
    // marks, the users table, the configuration captions and values, labelDlDate.
    ReportData reportData() const;

    AuditStore& auditStore() { return *m_audit; }
    const QStringList& interfaces() const { return interfaceNames; }
    bool hasUnsavedAudit() const { return m_document.isUnsaved(); }
    const AuditDocument& document() const { return m_document; }
    int preparedDallasBlocks() const { return dallasImageLength; }
    // The image the last Create Dallas audit key wrote.
    const DallasImageBytes& preparedKeyImage() const { return *m_blankKeyImage; }

public slots:
    void onExportPdf();
    void onExportXlsx();
    // The PDF report's content on a printer, through the print dialog.
    void onPrint();
    void onLangIt();
    void onLangEn();
    void onLangEs();
    void on_buttonRefresh_clicked();
    void on_buttonArchive_clicked();
    // The names and hours of the lock on show, in the archive's editor.
    void onUserNames();
    void on_buttonAbout_clicked();
    void on_buttonNew_clicked();
    void on_buttonReadDallas_clicked();
    void on_btnSettings_clicked();
    void on_buttonSave_clicked();
    void on_buttonOpen_clicked();
    void on_btnDownlad_clicked();
    void on_btnLog_clicked();
    void on_buttonWriteDallas_clicked();
    void on_pushButton_clicked();
    void invalidateAlignedLayout();
    void onSetFilter();
    void onResetFilter();
    // Opens an audit file as Open does once its name is chosen (the command line, a drop, the
    // recent files); the unsaved audit is guarded first.
    void openAuditFile(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectCommands();
    // The title (file name or serial number, "*" while unsaved) of the audit on show.
    void showDocument();
    void loadAuditFile(const QString& fileName);
    void closeWindow() { close(); }
    // Save; true when the file was written.
    bool saveAudit();
    // Before an audit that was never saved goes: Save, Discard or Cancel. True to go on.
    bool confirmDiscard();
    void withFilterBar(void (FilterBar::*step)());
    // Refreshes the interface list; false, after saying so, when no interface is attached.
    bool interfaceAttached();
    void rebuildMenus();
    void switchLanguage(LanguageSwitch::Language language);
    void storeInterfaceChoice();
    void prepareDialog(QDialog* dialog);
    void buildFilterBar();
    // The names and hours the archive gave for the audit on show; redisplays its events.
    void applyLockDetails(const WindowArchive::LockDetails& details);
    void addToArchive(int source, const QString& label, bool wholeLog = false);
    void rebuildFilterLists();
    void requestVersionFile();
    QString openSettingsPath();

    Ui::MainWindow* ui;
    QStringList interfaceNames;
    LanguageSwitch m_languages;
    QString settingsPath;
    qint32 dallasImageLength = 0;
    AuditStorePtr m_audit;
    std::unique_ptr<DallasImageBytes> m_blankKeyImage;
    bool m_filtersBuilt = false;
    // Where the audit on show came from, and whether it has been saved since.
    AuditDocument m_document;
    UpdateChecker* m_updateChecker = nullptr;
    FilterBar* m_filterBar = nullptr;
    WindowArchive m_archive;
    // The lock on show, as the archive knows it: empty when it has no names or is unknown.
    UserNames m_names;
    Archive::LockHours m_lockHours;

    // The interface list over interfaceNames and comboBox, the events table's columns (owned
    // by the table) and the daylight-saving lists.
    std::unique_ptr<InterfaceList> m_interfaces;
    EventColumns* m_eventColumns = nullptr;
    std::unique_ptr<DstLists> m_dstLists;

    QMenu* m_downloadMenu = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_exportMenu = nullptr;
    QMenu* m_archiveMenu = nullptr;
    QAction* m_actionUserNames = nullptr;
    QAction* m_actionItalian = nullptr;
    QAction* m_actionEnglish = nullptr;
    QAction* m_actionSpanish = nullptr;
};
