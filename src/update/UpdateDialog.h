#pragma once

#include "UpdateHooks.h"
#include "VersionCheck.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

// Downloads the published file for this platform with a progress bar, checks its size and
// SHA-256 against the signed line, then hands it on (Windows: starts the installer; Linux: the
// package installer) and quits the program once that started. The file is written into a
// private temporary directory of our own, never under a fixed name in the shared temporary
// folder.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    // file: the verified line for this platform; an invalid one means nothing is started.
    UpdateDialog(const UpdateServer& server, const PublishedFile& file, QWidget* parent = nullptr);
    ~UpdateDialog() override;

public slots:
    void getDownloadData(qint64 bytesReceived, qint64 bytesTotal);
    // Closing the dialog in any way stops the download: a hidden download must not later
    // quit the program under the user's hands.
    void reject() override;

private slots:
    void on_pushButtonCancel_clicked();
    void downloadFinished(QNetworkReply* reply);
    void onReadyRead();
    void onProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    bool ensureFile();
    bool writeChunk(const QByteArray& bytes);
    UpdateInstallResult installAndStart();
    void discardFile();

    QLabel* m_labelDownload = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_pushButtonCancel = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    PublishedFile m_expected;
    qint64 m_written = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_writeFailed = false;
    bool m_tooLarge = false;
};
