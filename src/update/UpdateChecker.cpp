#include "UpdateChecker.h"

#include "AboutDialog.h"
#include "UpdateDialog.h"
#include "UpdateHooks.h"

#include <QCoreApplication>
#include <QIcon>
#include <QNetworkReply>
#include <QWidget>

UpdateChecker::UpdateChecker(QNetworkAccessManager* manager, QWidget* window)
    : QObject(window), m_manager(manager), m_window(window)
{
}

bool UpdateChecker::start()
{
    m_server = UpdateServer::fromSettings();
    m_reply = requestVersionFile(m_manager, m_server);
    return m_reply != nullptr;
}

bool UpdateChecker::handleReply(QNetworkReply* reply)
{
    if (!reply || reply != m_reply)
        return false;
    m_reply = nullptr;
    PublishedVersion published;
    const bool answered = readVersionReply(reply, m_server, &published);
    reply->deleteLater();

    bool offered = false;
    if (answered && isOfferedUpdate(published)) {
        offered = true;
        const QString question = QCoreApplication::translate(
            "MainWindow", "An update is available. Do you want to download and install it?");
        if (showUpdateMessage(UpdateMessageKind::Question, m_window, question))
            openUpdateDialog(m_window, m_server, published.file);
    }
    emit checkDone(offered);
    return true;
}

void openUpdateDialog(QWidget* caller, const UpdateServer& server, const PublishedFile& file)
{
    auto* dialog = new UpdateDialog(server, file, caller);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (caller)
        dialog->setWindowIcon(caller->windowIcon());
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
