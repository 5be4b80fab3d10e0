#pragma once

#include "VersionCheck.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// The silent check at start-up. The window owns the network manager and forwards the
// manager's finished(QNetworkReply*) to handleReply().
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // window: parent of the question box and of the Update dialog; also this object's parent.
    UpdateChecker(QNetworkAccessManager* manager, QWidget* window);

    // Reads the update server from the settings and sends the version request. Returns false,
    // sending nothing, when no server is configured.
    bool start();

    // Handles the version-file answer: releases the reply and, when a verified version file
    // offers a newer version for this platform, asks whether to install it and runs the Update
    // dialog. Returns false (and leaves the reply alone) when the reply is not the one start()
    // sent.
    bool handleReply(QNetworkReply* reply);

signals:
    // Emitted once the answer has been handled (after any question and dialog).
    void checkDone(bool updateOffered);

private:
    QNetworkAccessManager* m_manager;
    QWidget* m_window;
    UpdateServer m_server;
    QPointer<QNetworkReply> m_reply;
};

// Creates the Update dialog with the caller as parent, without the context-help button and with
// the caller's icon, and runs it modally. The dialog stays a child of the caller.
void openUpdateDialog(QWidget* caller, const UpdateServer& server, const PublishedFile& file);

// The About button: runs AboutDialog modally with the dialog protocol and deletes it.
void runAboutDialog(QWidget* parent);
