#pragma once

#include "cli/Command.h"

class Archive;
struct ArchiveRoles;
class QCommandLineParser;

// "archive locks", "archive events SERIAL", "archive events --all [filters]", "archive import
// FILE.caud...", "archive names SERIAL [--import|--export FILE.csv]", "archive verify [SERIAL]",
// "archive roles [--apply]", "archive password": the archive of every audit seen, per lock, and
// its user names.
class ArchiveCommand : public Command
{
public:
    enum
    {
        VerifyMismatch = 1, // verify: something stored no longer matches
    };

    ArchiveCommand();

protected:
    int perform(const QCommandLineParser& parser) override;

private:
    int listLocks(Archive& archive, const QCommandLineParser& parser) const;
    int listEvents(Archive& archive, const QCommandLineParser& parser) const;
    int searchEvents(Archive& archive, const QCommandLineParser& parser) const;
    int userNames(Archive& archive, const QCommandLineParser& parser) const;
    int importFiles(Archive& archive, const QStringList& files) const;
    int verify(Archive& archive, const QString& serial) const;
    int applyRoles(Archive& archive, const ArchiveRoles& roles) const;
    // Reads the password from standard input into the keyring, for the address.
    int storePassword(const QString& location) const;
};
