/*
 * Downloads the users log through a UsersLogWorker started in the constructor. On success, it
 * decodes the filled buffer into a three-column table and enables the export and print buttons.
 * The exports and printing read the table back through report(), so they hold exactly what is
 * shown, plus the lock identity and the time of the download. With closes-while-running set,
 * closing during the download moves WorkerDialog's state to Abandoned. The window then goes at
 * once and nothing of that run is filled in.
 */
#include "dialogs/UsersLogDialog.h"

#include "audit/AuditTime.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"
#include "audit/UsersLog.h"
#include "dialogs/ExportDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

UsersLogDialog::UsersLogDialog(QWidget* parent, int deviceIndex, const QString& deviceText,
                               UsersLogBuffer* usersLogBuffer, BridgeBackend& bridge)
    : WorkerDialog(parent), m_deviceText(deviceText), m_deviceIndex(deviceIndex),
      m_usersLogBuffer(usersLogBuffer)
{
    setObjectName(QStringLiteral("UsersLogDialog"));
    // Exit or the window's close button stops the worker and closes without waiting;
    // workerFinished's work is then skipped.
    setClosesWhileRunning(true);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setValue(0);
    m_progressBar->setFormat(QStringLiteral("%p%"));
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_btnExit = new QPushButton(this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setAutoDefault(false);
    // Each entry gives the member to fill, the object name, the icon resource and the slot, so the
    // three buttons are built by one loop.
    const struct
    {
        QPushButton** button;
        const char* name;
        const char* icon;
        void (UsersLogDialog::*slot)();
    } exports[] = {
        {&m_buttonExportXlsx, "buttonExportXlsx", ":/Resources/if_excel_272703.png",
         &UsersLogDialog::onExportXlsx},
        {&m_buttonExportPdf, "buttonExportPdf", ":/Resources/if_pdf_272705.png",
         &UsersLogDialog::onExportPdf},
        {&m_buttonPrint, "buttonPrint", ":/Resources/Print.png", &UsersLogDialog::onPrint},
    };
    auto* buttons = new QHBoxLayout;
    for (const auto& e : exports) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(e.name));
        button->setIcon(QIcon(QLatin1String(e.icon)));
        button->setAutoDefault(false);
        // Nothing to export until the log has been read.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, e.slot);
        buttons->addWidget(button);
        *e.button = button;
    }
    buttons->addStretch();
    buttons->addWidget(m_btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);

    resize(538, 430);
    setWindowTitle(tr("Users log"));
    m_btnExit->setText(tr("Exit"));
    // The "MainWindow" context shares these translations with the main window's export buttons.
    m_buttonExportXlsx->setText(QCoreApplication::translate("MainWindow", "Export to Excel"));
    m_buttonExportPdf->setText(QCoreApplication::translate("MainWindow", "Export to Pdf"));
    m_buttonPrint->setText(tr("Print"));
    connect(m_btnExit, &QPushButton::clicked, this, &UsersLogDialog::on_btnExit_clicked);

    // The formats are read once, when the dialog opens. They are used both for decoding the dates
    // and for the download time.
    const DisplaySettings settings = DisplaySettings::read();
    m_dateFormat = settings.dateFormat;
    m_hourFormat = settings.hourFormat;
    setUpTable();

    // The worker writes m_success and m_lockIdentity through the pointers it is given. m_success
    // is read only in workerFinished, after the worker has ended.
    m_success = false;
    auto* worker = new UsersLogWorker(bridge, m_deviceIndex, m_usersLogBuffer, &m_success,
                                      LinkWorker::linkReadMode());
    worker->setLockIdentityBlock(&m_lockIdentity);
    startWorker(worker);
}

void UsersLogDialog::setUpTable()
{
    // Three columns, matching the user, installedBy and date fields of each decoded row.
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels(UsersLog::headers());
    for (int column = 0; column < 3; ++column)
        m_table->setColumnWidth(column, 150);
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void UsersLogDialog::fillUsersLogTable()
{
    // The decoder is given the buffer's size, so it reads only what that size covers. Rows are
    // appended after any already in the table.
    const QVector<UsersLog::Row> rows = UsersLog::decode(
        m_usersLogBuffer->data(), m_usersLogBuffer->size(), m_dateFormat, m_hourFormat);
    for (const UsersLog::Row& row : rows) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        m_table->setItem(r, 0, new QTableWidgetItem(row.user));
        m_table->setItem(r, 1, new QTableWidgetItem(row.installedBy));
        m_table->setItem(r, 2, new QTableWidgetItem(row.date));
    }
    // The buttons are enabled only now, so an export never runs on an empty or unread table.
    for (QPushButton* button : {m_buttonExportXlsx, m_buttonExportPdf, m_buttonPrint})
        button->setEnabled(true);
}

UsersLogReport UsersLogDialog::report() const
{
    UsersLogReport report;
    // A column without a header item gives an empty title, so the titles stay aligned with the
    // cells.
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem* header = m_table->horizontalHeaderItem(column);
        report.titles << (header ? header->text() : QString());
    }
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < m_table->columnCount(); ++column) {
            const QTableWidgetItem* item = m_table->item(row, column);
            // A missing item becomes an empty cell, so every row has one cell per column.
            cells << (item ? item->text() : QString());
        }
        report.rows.append(cells);
    }
    // m_downloadTime is set only after a successful download. Before that, the lock name, serial
    // number and time stay empty.
    if (m_downloadTime.isValid()) {
        report.lockName = lockName(m_lockIdentity.data());
        report.serialNumber = lockSerialNumber(m_lockIdentity.data());
        report.downloadTime = formatDateTimeAlways(m_downloadTime, m_dateFormat, m_hourFormat);
    }
    return report;
}

void UsersLogDialog::onExportXlsx()
{
    // The writer captures this. exportFileWithDialog calls it before it returns, while the dialog
    // is still there.
    exportFileWithDialog(
        this, ExportKind::Workbook,
        [this](const QString& fileName, QString* error) {
            return writeUsersLogWorkbook(report(), fileName, error);
        },
        UsersLogTexts::exported());
}

void UsersLogDialog::onExportPdf()
{
    exportFileWithDialog(
        this, ExportKind::Pdf,
        [this](const QString& fileName, QString* error) {
            return writeUsersLogPdf(report(), fileName, error);
        },
        UsersLogTexts::exported());
}

void UsersLogDialog::onPrint()
{
    // Whether the print dialog was accepted does not matter here.
    printUsersLog(report(), this);
}

void UsersLogDialog::workerFinished()
{
    // When the run was abandoned this lambda never runs, so the closed dialog is not filled.
    workerHasFinished([this] {
        if (m_success) {
            // The time recorded is when the worker's end reached the dialog.
            m_downloadTime = QDateTime::currentDateTime();
            fillUsersLogTable();
        }
    });
}

void UsersLogDialog::on_btnExit_clicked()
{
    stopWorker();
    // close() goes through closeEvent. While the worker runs, the closes-while-running setting
    // moves the state to Abandoned and the window goes at once.
    close();
}
