#pragma once

#include "cli/Command.h"

class Archive;
class QCommandLineParser;

// "archive locks", "archive events SERIAL", "archive import FILE.caud...", "archive names SERIAL
// [--import|--export FILE.csv]": the archive of every audit seen, per lock, and its user names.
class ArchiveCommand : public Command
{
public:
    ArchiveCommand();

protected:
    int perform(const QCommandLineParser& parser) override;

private:
    int listLocks(Archive& archive, const QCommandLineParser& parser) const;
    int listEvents(Archive& archive, const QCommandLineParser& parser) const;
    int userNames(Archive& archive, const QCommandLineParser& parser) const;
    int importFiles(Archive& archive, const QStringList& files) const;
};
