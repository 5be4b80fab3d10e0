#pragma once

#include "archive/ArchiveTask.h"

#include <QString>

#include <memory>

class QWidget;

// Archive work as the windows run it: on a thread of its own (ArchiveTask) while the window goes
// on serving its timers, painting and network; the user's input waits its turn. Work that takes
// longer than a moment shows a small modal dialog with the text and Cancel. Cancel returns at
// once; the work then ends on its own at its next step, keeping nothing it had not committed.
struct ArchiveOutcome
{
    bool opened = false;    // the archive could be opened
    bool succeeded = false; // and the work succeeded
    bool cancelled = false;
    Archive::Failure failure = Archive::Failure::None;
    QString errorString; // why it failed, when it did

    bool busy() const { return failure == Archive::Failure::Busy; }
};

class ArchiveWait
{
public:
    // How long the work may take before the dialog shows.
    static constexpr int momentMs = 300;

    // The work must own what it touches (see ArchiveTask): after Cancel it may outlive the call.
    static ArchiveOutcome run(QWidget* parent, const QString& location, const QString& text,
                              ArchiveTask::Work work);
    // The same on a window's kept connection.
    static ArchiveOutcome run(QWidget* parent, const std::shared_ptr<ArchiveSession>& session,
                              const QString& text, ArchiveTask::Work work);

private:
    static ArchiveOutcome wait(QWidget* parent, ArchiveTask* task, const QString& text);
};
