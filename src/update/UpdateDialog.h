#pragma once

#include "update/UpdateHooks.h"
#include "update/UpdateTransport.h"
#include "update/VersionCheck.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class UpdateTransfer;
struct DownloadedPackage;

// Downloads the published file for this platform with a progress bar, checks its size and
// SHA-256 against the signed line, then hands it on (Windows: starts the installer; Linux: the
// package installer) and quits the program once that started. The file is written into a
// private temporary directory of our own, never under a fixed name in the shared temporary
// folder. The transfer runs on a worker thread that writes the file; it stops at the signed size.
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

private:
    void transferFinished(TransferResult result);
    UpdateInstallResult installAndStart();
    void discardFile();
    void fail(const QString& text);

    QLabel* m_labelDownload = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_pushButtonCancel = nullptr;
    UpdateTransfer* m_transfer = nullptr;
    bool m_cancelled = false;
    PublishedFile m_expected;
    // Written by the transfer's thread until it has finished, then read here.
    std::shared_ptr<DownloadedPackage> m_package;
};
