#pragma once

#include "cli/Command.h"

class Archive;
class QCommandLineParser;

// "archive locks", "archive events SERIAL", "archive events --all [filters]", "archive import
// FILE.caud...": the archive of every audit seen, per lock.
class ArchiveCommand : public Command
{
public:
    ArchiveCommand();

protected:
    int perform(const QCommandLineParser& parser) override;

private:
    int listLocks(Archive& archive, const QCommandLineParser& parser) const;
    int listEvents(Archive& archive, const QCommandLineParser& parser) const;
    int searchEvents(Archive& archive, const QCommandLineParser& parser) const;
    int importFiles(Archive& archive, const QStringList& files) const;
};
