#pragma once

#include "VersionCheck.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

// Program name, version and maker's notice, with a manual update check.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

signals:
    // Emitted once a manual check's answer has been handled (after any box and dialog).
    void checkDone();

private slots:
    void on_pushButtonCheckUpdates_clicked();
    void on_pushButtonOk_clicked();
    void on_pushButtonAbout_clicked();
    void downloadFinished(QNetworkReply* reply);

private:
    void noUpdate();

    QLabel* m_labelVersion = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    UpdateServer m_server;
};
