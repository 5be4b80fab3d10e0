#include "UpdateDialog.h"

#include "UpdateHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <limits>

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

    m_manager = new QNetworkAccessManager(this);
    if (!m_expected.isValid()) {
        // Nothing verified to fetch: nothing is requested.
        QMetaObject::invokeMethod(
            this,
            [this] {
                showUpdateMessage(UpdateMessageKind::Critical, this,
                                  tr("Unable to install update"));
                done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
        return;
    }
    // Only a plain name from a signed line ever becomes a server path.
    m_reply = m_manager->get(QNetworkRequest(server.fileUrl(m_expected.name)));
    connect(m_manager, &QNetworkAccessManager::finished, this, &UpdateDialog::downloadFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateDialog::onProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDialog::onReadyRead);
}

UpdateDialog::~UpdateDialog()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_manager->disconnect(this);
        m_reply->abort();
    }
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
    m_progressBar->setValue(static_cast<int>(qBound<qint64>(0, percent, 100)));
}

void UpdateDialog::onProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A server announcing more than was signed is not sending the signed file.
    if (m_reply && !m_tooLarge &&
        (bytesTotal > m_expected.size || bytesReceived > m_expected.size)) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    getDownloadData(bytesReceived, bytesTotal);
}

void UpdateDialog::reject()
{
    if (m_reply)
        m_reply->abort(); // finishes with the cancelled error, which closes the dialog
    else
        QDialog::reject();
}

void UpdateDialog::on_pushButtonCancel_clicked()
{
    reject();
}

void UpdateDialog::onReadyRead()
{
    if (!m_reply || m_writeFailed || m_tooLarge)
        return;
    // Never more than the signed size is read or written.
    const QByteArray bytes = m_reply->read(qMax<qint64>(0, m_expected.size - m_written) + 1);
    if (m_written + bytes.size() > m_expected.size) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (!writeChunk(bytes)) {
        m_writeFailed = true;
        m_reply->abort();
    }
}

bool UpdateDialog::ensureFile()
{
    if (m_file.isOpen())
        return true;
    if (m_dir)
        return false; // opened once already and failed or closed
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                            QStringLiteral("/CorvatexAudit-update-XXXXXX"));
    if (!m_dir->isValid())
        return false;
    if (!m_expected.isValid())
        return false;
#if defined(Q_OS_WIN)
    const QString name = QStringLiteral("update.exe");
#else
    const QString name = m_expected.name; // apt-get wants the package's own name
#endif
    // A fresh directory only we can enter.
    m_file.setFileName(m_dir->filePath(name));
    return m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool UpdateDialog::writeChunk(const QByteArray& bytes)
{
    if (!ensureFile())
        return false;
    if (m_file.write(bytes) != bytes.size())
        return false;
    m_written += bytes.size();
    m_hash.addData(bytes);
    return true;
}

UpdateInstallResult UpdateDialog::installAndStart()
{
    if (!ensureFile())
        return UpdateInstallResult::Failed;
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        return UpdateInstallResult::Failed;
    // Downloaded code runs only when it is exactly what the signed line announced.
    if (!m_expected.isValid() || m_written != m_expected.size ||
        QFileInfo(m_file.fileName()).size() != m_expected.size ||
        m_hash.result() != m_expected.sha256)
        return UpdateInstallResult::Failed;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
#if defined(Q_OS_WIN)
    permissions |= QFileDevice::ExeOwner;
#endif
    if (!m_file.setPermissions(permissions))
        return UpdateInstallResult::Failed;
    const UpdateInstallResult result = installVerifiedUpdate(this, m_file.fileName());
    if (result != UpdateInstallResult::Failed)
        m_dir->setAutoRemove(false); // the installer, or the user, still needs the file
    return result;
}

void UpdateDialog::discardFile()
{
    if (m_file.isOpen())
        m_file.close();
    m_dir.reset(); // removes the directory and what was written into it
}

void UpdateDialog::downloadFinished(QNetworkReply* reply)
{
    if (reply != m_reply) {
        reply->deleteLater();
        return;
    }
    m_reply = nullptr;
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray rest = error == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();

    if (m_writeFailed || m_tooLarge) {
        discardFile();
        showUpdateMessage(UpdateMessageKind::Critical, this, tr("Unable to install update"));
        done(QDialog::Rejected);
        return;
    }
    if (error == QNetworkReply::OperationCanceledError) {
        discardFile();
        done(QDialog::Rejected);
        return;
    }
    if (error != QNetworkReply::NoError) {
        // The reply's own error text names the URL with its password: never shown.
        discardFile();
        showUpdateMessage(UpdateMessageKind::Critical, this, tr("Unable to download update"));
        done(QDialog::Rejected);
        return;
    }
    const bool fits = m_written + rest.size() <= m_expected.size;
    const UpdateInstallResult result =
        fits && writeChunk(rest) ? installAndStart() : UpdateInstallResult::Failed;
    if (result == UpdateInstallResult::Failed) {
        discardFile();
        showUpdateMessage(UpdateMessageKind::Critical, this, tr("Unable to install update"));
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
    if (result == UpdateInstallResult::Started)
        quitForUpdate();
}
