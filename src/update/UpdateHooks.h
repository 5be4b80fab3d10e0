#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the update check goes through here and on to the program's one
// message-box wrapper, whose hooks answer them in tests.
enum class UpdateMessageKind
{
    Information, // OK button
    Critical,    // OK button
    Question,    // Yes and No buttons
    AboutQt      // the toolkit's About-Qt box; the text is empty
};

// Returns false only when a question was answered No; every other box returns true.
bool showUpdateMessage(UpdateMessageKind kind, QWidget* parent, const QString& text);

// Called once the installer has been started; by default it quits the application.
using UpdateQuitHook = std::function<void()>;
void setUpdateQuitHook(UpdateQuitHook hook);
void quitForUpdate();

// What became of a verified download.
enum class UpdateInstallResult
{
    Started, // the installer or the package installer runs: the program quits
    Manual,  // the user was told how to install the kept file: the program goes on
    Failed   // nothing was started: "Unable to install update"
};

// The step after verification: starts the installer (Windows) or hands the package to the
// system's package installer (Linux). Tests replace it; an empty hook restores it.
using UpdateInstallHook =
    std::function<UpdateInstallResult(QWidget* parent, const QString& verifiedPath)>;
void setUpdateInstallHook(UpdateInstallHook hook);
UpdateInstallResult installVerifiedUpdate(QWidget* parent, const QString& verifiedPath);
