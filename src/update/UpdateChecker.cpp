/*
 * Runs the silent start-up check, with at most one VersionFetch at a time. It offers installation
 * only for a verified update that isOfferedUpdate accepts, and emits checkDone(offered) after
 * every finished fetch. It also holds the helpers that run the Update and info dialogs modally,
 * without the context-help button and with the caller's icon.
 */
#include "update/UpdateChecker.h"

#include "update/AboutDialog.h"
#include "update/UpdateDialog.h"
#include "update/UpdateHooks.h"

#include <QCoreApplication>
#include <QIcon>
#include <QWidget>

UpdateChecker::UpdateChecker(QWidget* window) : QObject(window), m_window(window) {}

bool UpdateChecker::start()
{
    // A second start() while a fetch is running returns false and starts nothing.
    if (m_fetch)
        return false;
    m_server = UpdateServer::fromSettings();
    m_fetch = new VersionFetch(m_server, this);
    connect(m_fetch, &VersionFetch::finished, this, &UpdateChecker::fetchFinished);
    if (m_fetch->start())
        return true;
    // A fetch that could not start is deleted at once and m_fetch cleared, so a later start() may
    // try again.
    delete m_fetch;
    m_fetch = nullptr;
    return false;
}

void UpdateChecker::fetchFinished()
{
    const bool offered =
        m_fetch->answer() == VersionAnswer::Verified && isOfferedUpdate(m_fetch->published());
    const PublishedFile file = m_fetch->published().file;
    m_fetch->deleteLater();
    m_fetch = nullptr;
    if (offered) {
        const QString question = QCoreApplication::translate(
            "MainWindow", "An update is available. Do you want to download and install it?");
        if (showUpdateMessage(UpdateMessageKind::Question, m_window, question))
            openUpdateDialog(m_window, m_server, file);
    }
    emit checkDone(offered);
}

void openUpdateDialog(QWidget* caller, const UpdateServer& server, const PublishedFile& file)
{
    auto* dialog = new UpdateDialog(server, file, caller);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (caller)
        dialog->setWindowIcon(caller->windowIcon());
    // exec() blocks until the dialog closes; the dialog stays a child of caller and is deleted
    // with it.
    dialog->exec();
}

void runAboutDialog(QWidget* parent)
{
    AboutDialog dialog(parent);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (parent)
        dialog.setWindowIcon(parent->windowIcon());
    dialog.exec();
}
