#include "update/UpdateDialog.h"

#include "update/UpdateHooks.h"
#include "update/UpdateTransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <limits>

// The file being downloaded: written on the transfer's thread, read here once it has finished.
// Whoever lets go of it last (this dialog, or a transfer still ending after the dialog has gone)
// removes the folder unless the installer was handed the file.
struct DownloadedPackage
{
    std::unique_ptr<QTemporaryDir> dir;
    QFile file;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 written = 0;

    bool create(const QString& name)
    {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                              QStringLiteral("/CorvatexAudit-update-XXXXXX"));
        if (!dir->isValid())
            return false;
        // A fresh directory only we can enter.
        file.setFileName(dir->filePath(name));
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }

    bool write(const char* data, qint64 size)
    {
        if (file.write(data, size) != size)
            return false;
        written += size;
        hash.addData(QByteArray::fromRawData(data, static_cast<int>(size)));
        return true;
    }
};

UpdateDialog::UpdateDialog(const UpdateServer& server, const PublishedFile& file, QWidget* parent)
    : QDialog(parent), m_expected(file)
{
    setObjectName(QStringLiteral("UpdateDialog"));
    setWindowTitle(tr("Update"));
    resize(400, 120);

    auto* layout = new QVBoxLayout(this);
    m_labelDownload = new QLabel(tr("Downloading update..."), this);
    m_labelDownload->setObjectName(QStringLiteral("labelDownload"));
    layout->addWidget(m_labelDownload);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(m_progressBar);

    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonCancel = new QPushButton(tr("Cancel"), this);
    m_pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    row->addWidget(m_pushButtonCancel);
    layout->addLayout(row);

    QMetaObject::connectSlotsByName(this);

    if (!m_expected.isValid()) {
        // Nothing verified to fetch: nothing is requested.
        QMetaObject::invokeMethod(
            this, [this] { fail(tr("Unable to install update")); }, Qt::QueuedConnection);
        return;
    }
#if defined(Q_OS_WIN)
    const QString name = QStringLiteral("update.exe");
#else
    const QString name = m_expected.name; // apt-get wants the package's own name
#endif
    m_package = std::make_shared<DownloadedPackage>();
    if (!m_package->create(name)) {
        // Nowhere to put it: nothing is requested either.
        QMetaObject::invokeMethod(
            this, [this] { fail(tr("Unable to install update")); }, Qt::QueuedConnection);
        return;
    }
    // Only a plain name from a signed line ever becomes a server path, and never more than the
    // signed size is fetched.
    m_transfer = new UpdateTransfer(this);
    connect(m_transfer, &UpdateTransfer::progress, this, &UpdateDialog::getDownloadData);
    connect(m_transfer, &UpdateTransfer::finished, this, &UpdateDialog::transferFinished);
    m_transfer->start(server.request(m_expected.name, m_expected.size),
                      [package = m_package](const char* bytes, qint64 size) {
                          return package->write(bytes, size);
                      });
}

UpdateDialog::~UpdateDialog()
{
    if (m_transfer)
        m_transfer->disconnect(this); // deleted with the dialog, which stops it
}

void UpdateDialog::getDownloadData(qint64 bytesReceived, qint64 bytesTotal)
{
    if (bytesTotal <= 0)
        return;
    qint64 percent;
    if (bytesReceived <= 0)
        percent = 0;
    else if (bytesReceived >= bytesTotal)
        percent = 100;
    else if (bytesReceived <= std::numeric_limits<qint64>::max() / 100)
        percent = bytesReceived * 100 / bytesTotal;
    else
        percent = bytesReceived / (bytesTotal / 100); // received * 100 would overflow
    m_progressBar->setValue(static_cast<int>(qBound(qint64(0), percent, qint64(100))));
}

void UpdateDialog::reject()
{
    if (m_transfer && m_transfer->isRunning()) {
        // Finishes as cancelled, which closes the dialog; a download that was complete already
        // counts as cancelled too.
        m_cancelled = true;
        m_transfer->cancel();
    } else
        QDialog::reject();
}

void UpdateDialog::on_pushButtonCancel_clicked()
{
    reject();
}

void UpdateDialog::fail(const QString& text)
{
    discardFile();
    showUpdateMessage(UpdateMessageKind::Critical, this, text);
    done(QDialog::Rejected);
}

UpdateInstallResult UpdateDialog::installAndStart()
{
    if (!m_package || !m_package->file.isOpen())
        return UpdateInstallResult::Failed;
    QFile& file = m_package->file;
    const bool flushed = file.flush();
    file.close();
    if (!flushed || file.error() != QFileDevice::NoError)
        return UpdateInstallResult::Failed;
    // Downloaded code runs only when it is exactly what the signed line announced.
    if (!m_expected.isValid() || m_package->written != m_expected.size ||
        QFileInfo(file.fileName()).size() != m_expected.size ||
        m_package->hash.result() != m_expected.sha256)
        return UpdateInstallResult::Failed;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
#if defined(Q_OS_WIN)
    permissions |= QFileDevice::ExeOwner;
#endif
    if (!file.setPermissions(permissions))
        return UpdateInstallResult::Failed;
    const UpdateInstallResult result = installVerifiedUpdate(this, file.fileName());
    if (result != UpdateInstallResult::Failed)
        m_package->dir->setAutoRemove(false); // the installer, or the user, still needs the file
    return result;
}

void UpdateDialog::discardFile()
{
    if (!m_package)
        return;
    if (m_package->file.isOpen())
        m_package->file.close();
    m_package->dir.reset(); // removes the directory and what was written into it
}

void UpdateDialog::transferFinished(TransferResult result)
{
    if (m_cancelled)
        result = TransferResult::Cancelled;
    switch (result) {
    case TransferResult::Done:
        break;
    case TransferResult::Cancelled:
        discardFile();
        done(QDialog::Rejected);
        return;
    case TransferResult::TooLarge:
    case TransferResult::WriteFailed:
        // More than was signed, or nowhere to put it: not the signed file.
        fail(tr("Unable to install update"));
        return;
    default:
        fail(tr("Unable to download update"));
        return;
    }
    const UpdateInstallResult installed = installAndStart();
    if (installed == UpdateInstallResult::Failed) {
        fail(tr("Unable to install update"));
        return;
    }
    done(QDialog::Accepted);
    if (installed == UpdateInstallResult::Started)
        quitForUpdate();
}
