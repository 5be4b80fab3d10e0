#include "UpdateDialog.h"

#include "UpdateHooks.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <limits>

UpdateDialog::UpdateDialog(const UpdateServer& server, const QByteArray& expectedSha256,
                           QWidget* parent)
    : QDialog(parent), m_expectedSha256(expectedSha256)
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
    m_reply =
        m_manager->get(QNetworkRequest(server.fileUrl(QString::fromLatin1(installerFilePath))));
    connect(m_manager, &QNetworkAccessManager::finished, this, &UpdateDialog::downloadFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateDialog::getDownloadData);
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
    if (!m_reply || m_writeFailed)
        return;
    if (!writeChunk(m_reply->readAll())) {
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
    // A fresh directory only we can enter; the name is kept for the installer's sake.
    m_file.setFileName(m_dir->filePath(QStringLiteral("update.exe")));
    return m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool UpdateDialog::writeChunk(const QByteArray& bytes)
{
    if (!ensureFile())
        return false;
    if (m_file.write(bytes) != bytes.size())
        return false;
    m_hash.addData(bytes);
    return true;
}

bool UpdateDialog::installAndStart()
{
    if (!ensureFile())
        return false;
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        return false;
    // Downloaded code runs only when it is exactly what the version file announced.
    if (m_expectedSha256.size() != 32 || m_hash.result() != m_expectedSha256)
        return false;
    if (!m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner))
        return false;
    if (!QProcess::startDetached(m_file.fileName(), QStringList(), m_dir->path()))
        return false;
    m_dir->setAutoRemove(false); // the installer still needs its file
    return true;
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

    if (m_writeFailed) {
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
    if (!writeChunk(rest) || !installAndStart()) {
        discardFile();
        showUpdateMessage(UpdateMessageKind::Critical, this, tr("Unable to install update"));
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
    quitForUpdate();
}
