#pragma once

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

// Downloads the installer with a progress bar, checks its SHA-256 against the published digest,
// then starts it and quits the program. The installer is written into a private temporary
// directory of our own, never under a fixed name in the shared temporary folder.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    // expectedSha256: the 32-byte digest from the version file; empty means nothing is started.
    UpdateDialog(const UpdateServer& server, const QByteArray& expectedSha256,
                 QWidget* parent = nullptr);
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

private:
    bool ensureFile();
    bool writeChunk(const QByteArray& bytes);
    bool installAndStart();
    void discardFile();

    QLabel* m_labelDownload = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_pushButtonCancel = nullptr;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_expectedSha256;
    std::unique_ptr<QTemporaryDir> m_dir;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_writeFailed = false;
};
