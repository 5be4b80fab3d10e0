/*
 * Builds the info dialog in code: a logo, a rich-text label with the program title and version,
 * and three buttons wired by object name. Clicking the check button replaces any running
 * VersionFetch with a new one for the server read from the settings. fetchFinished reports each
 * outcome in a message box and then emits checkDone. A check stopped by stopCheck, whether
 * replaced or ended by closing the dialog, emits nothing and shows no box.
 */
#include "update/AboutDialog.h"

#include "gui/MessageBox.h"
#include "update/UpdateChecker.h"
#include "update/UpdateHooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("Info"));
    resize(324, 134);

    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("labelLogo"));
    logo->setFixedSize(200, 26);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/Resources/Logo.png")));
    layout->addWidget(logo);

    m_labelVersion = new QLabel(this);
    m_labelVersion->setObjectName(QStringLiteral("labelVersion"));
    QFont font = m_labelVersion->font();
    font.setPointSize(10);
    font.setBold(false);
    m_labelVersion->setFont(font);
    m_labelVersion->setTextFormat(Qt::RichText);
    m_labelVersion->setText(
        QStringLiteral("<h4>%1 %2</h4>").arg(MessageBox::programTitle(), programVersion()) +
        QStringLiteral("<p>Service tool for Corvatex electronic safe locks.<br>"
                       "&copy; Quellmark. All rights reserved.<br>"
                       "Technical support: contact your Quellmark distributor.</p>"));
    layout->addWidget(m_labelVersion);

    auto* row = new QHBoxLayout;
    auto* check = new QPushButton(tr("Check for updates"), this);
    // These object names must match the on_<name>_clicked slots, because connectSlotsByName wires
    // the buttons by name.
    check->setObjectName(QStringLiteral("pushButtonCheckUpdates"));
    auto* aboutQt = new QPushButton(tr("About Qt"), this);
    aboutQt->setObjectName(QStringLiteral("pushButtonAbout"));
    auto* ok = new QPushButton(tr("Cancel"), this);
    ok->setObjectName(QStringLiteral("pushButtonOk"));
    row->addWidget(check);
    row->addWidget(aboutQt);
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);

    // Runs after every named child exists; a button created later would not be connected.
    QMetaObject::connectSlotsByName(this);
}

AboutDialog::~AboutDialog()
{
    // A check still under way must not call back into a dialog being torn down.
    if (m_fetch)
        m_fetch->disconnect(this);
}

void AboutDialog::stopCheck()
{
    // Disconnecting before deleteLater keeps a finished signal still pending from reaching
    // fetchFinished, which reads m_fetch without a null check.
    if (m_fetch) {
        m_fetch->disconnect(this);
        m_fetch->deleteLater(); // which cancels its transfer
        m_fetch = nullptr;
    }
}

void AboutDialog::done(int result)
{
    // accept() and reject() both end here, so any way of closing the dialog stops the fetch.
    stopCheck();
    QDialog::done(result);
}

void AboutDialog::on_pushButtonCheckUpdates_clicked()
{
    // A new check replaces one still waiting for its answer.
    stopCheck();
    // Kept in m_server because fetchFinished hands the same server to openUpdateDialog.
    m_server = UpdateServer::fromSettings();
    if (!m_server.isConfigured()) {
        // Said plainly: "No update available" would claim a check that never ran.
        showUpdateMessage(UpdateMessageKind::Information, this,
                          tr("No update server is configured"));
        emit checkDone();
        return;
    }
    // Parented to the dialog so it is deleted with the dialog at the latest.
    m_fetch = new VersionFetch(m_server, this);
    connect(m_fetch, &VersionFetch::finished, this, &AboutDialog::fetchFinished);
    m_fetch->start();
}

void AboutDialog::on_pushButtonOk_clicked()
{
    // The button labelled Cancel closes through reject(), and so through done() and stopCheck().
    reject();
}

void AboutDialog::on_pushButtonAbout_clicked()
{
    showUpdateMessage(UpdateMessageKind::AboutQt, this, QString());
}

void AboutDialog::fetchFinished()
{
    // Both values are copied before deleteLater; the object stays valid until control returns to
    // the event loop.
    const VersionAnswer answer = m_fetch->answer();
    const PublishedVersion published = m_fetch->published();
    m_fetch->deleteLater();
    m_fetch = nullptr;

    if (answer == VersionAnswer::TimedOut) {
        // Said, not waited out in silence: the server stopped answering.
        showUpdateMessage(UpdateMessageKind::Information, this,
                          tr("The update server did not answer in time"));
        emit checkDone();
        return;
    }
    if (answer == VersionAnswer::Unverified) {
        // Nothing of an unverified file is believed, not even that there is no update.
        showUpdateMessage(UpdateMessageKind::Information, this,
                          tr("The update could not be verified"));
        emit checkDone();
        return;
    }
    // Any other answer, or a verified one that isOfferedUpdate turns down, is reported as no
    // update.
    if (answer != VersionAnswer::Verified || !isOfferedUpdate(published)) {
        noUpdate();
        return;
    }
    // The question is asked before checkDone is emitted, and openUpdateDialog runs modally, so the
    // signal comes after the box and any download dialog, whether the user agreed or not.
    if (showUpdateMessage(UpdateMessageKind::Question, this,
                          tr("An update is available. Do you want to download and install it?")))
        openUpdateDialog(this, m_server, published.file);
    emit checkDone();
}

void AboutDialog::noUpdate()
{
    showUpdateMessage(UpdateMessageKind::Information, this, tr("No update available"));
    emit checkDone();
}
