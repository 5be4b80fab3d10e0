#pragma once

#include "UsersLogWorker.h"
#include "WorkerDialog.h"

class QPushButton;
class QTableWidget;

// Downloads the users log with a progress bar and then shows who installed each user. Exit (or
// closing the window) stops the download and closes at once; the dialog itself waits for its
// worker before it is destroyed.
class UsersLogDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The buffer must outlive the dialog. The worker talks through bridge: the system's serial
    // ports unless a test hands it another.
    UsersLogDialog(QWidget* parent, int deviceIndex, const QString& deviceText,
                   UsersLogBuffer* usersLogBuffer, BridgeBackend& bridge = systemBridgeBackend());

    void fillUsersLogTable();

public slots:
    void workerFinished() override;
    void on_btnExit_clicked();

private:
    void setUpTable();

    QTableWidget* m_table = nullptr;
    QPushButton* m_btnExit = nullptr;
    int m_dateFormat = 0;
    int m_hourFormat = 0;
    QString m_deviceText;
    int m_deviceIndex;
    UsersLogBuffer* m_usersLogBuffer;
    bool m_success = false;
};
