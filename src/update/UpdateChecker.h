#pragma once

#include "update/VersionCheck.h"

#include <QObject>

class QWidget;

// The silent check at start-up: fetches the version file off the GUI thread and, when it offers
// a verified newer version, asks whether to install it.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // window: parent of the question box and of the Update dialog; also this object's parent.
    explicit UpdateChecker(QWidget* window);

    // Reads the update server from the settings and starts fetching the version file. Returns
    // false, fetching nothing, when no server is configured.
    bool start();

signals:
    // Emitted once the answer has been handled (after any question and dialog).
    void checkDone(bool updateOffered);

private:
    void fetchFinished();

    QWidget* m_window;
    UpdateServer m_server;
    VersionFetch* m_fetch = nullptr;
};

// Creates the Update dialog with the caller as parent, without the context-help button and with
// the caller's icon, and runs it modally. The dialog stays a child of the caller.
void openUpdateDialog(QWidget* caller, const UpdateServer& server, const PublishedFile& file);

// The About button: runs AboutDialog modally with the dialog protocol and deletes it.
void runAboutDialog(QWidget* parent);
