#pragma once

#include "update/VersionCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;

// Program name, version and maker's notice, with a manual update check.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Closing the dialog in any way stops a check still under way, silently.
    void done(int result) override;

signals:
    // Emitted once a manual check's answer has been handled (after any box and dialog).
    void checkDone();

private slots:
    void on_pushButtonCheckUpdates_clicked();
    void on_pushButtonOk_clicked();
    void on_pushButtonAbout_clicked();

private:
    void stopCheck();
    void fetchFinished();
    void noUpdate();

    QLabel* m_labelVersion = nullptr;
    // The check under way; closing the dialog deletes it, which stops the transfer.
    VersionFetch* m_fetch = nullptr;
    UpdateServer m_server;
};
