#pragma once

#include "dialogs/WorkerDialog.h"
#include "export/UsersLogReport.h"
#include "workers/UsersLogWorker.h"

#include <QDateTime>

class QPushButton;
class QTableWidget;

// Downloads the users log with a progress bar and then shows who installed each user. Exit (or
// closing the window) stops the download and closes at once; the dialog itself waits for its
// worker before it is destroyed. Once the table is filled it can be exported to a workbook or a
// PDF report, or printed, in the audit report's style.
class UsersLogDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The buffer must outlive the dialog. The worker talks through bridge: the system's serial
    // ports unless a test hands it another.
    UsersLogDialog(QWidget* parent, int deviceIndex, const QString& deviceText,
                   UsersLogBuffer* usersLogBuffer, BridgeBackend& bridge = systemBridgeBackend());

    void fillUsersLogTable();
    // The table as shown, with the lock it came from and when it was read.
    UsersLogReport report() const;

public slots:
    void workerFinished() override;
    void on_btnExit_clicked();
    void onExportXlsx();
    void onExportPdf();
    void onPrint();

private:
    void setUpTable();

    QTableWidget* m_table = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPushButton* m_buttonExportXlsx = nullptr;
    QPushButton* m_buttonExportPdf = nullptr;
    QPushButton* m_buttonPrint = nullptr;
    int m_dateFormat = 0;
    int m_hourFormat = 0;
    QString m_deviceText;
    int m_deviceIndex;
    UsersLogBuffer* m_usersLogBuffer;
    // The lock's identity as the worker read it, for the exports.
    LockIdentityBlock m_lockIdentity{};
    QDateTime m_downloadTime;
    bool m_success = false;
};
