#pragma once

// Entry points of the fuzz targets. Each takes one input and drives one reader of outside input
// as the program does, then uses whatever it produced the way the program shows it. They are
// shared by the libFuzzer executables and by the regression test, which replays saved inputs.
//
// Each returns 1 when the input went the whole way (accepted and shown), 0 when it was rejected
// on the way. A broken invariant aborts, which both libFuzzer and the test report.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>

int fuzzAuditFile(const std::uint8_t* data, std::size_t size);
int fuzzDallasImage(const std::uint8_t* data, std::size_t size);
int fuzzVersionFile(const std::uint8_t* data, std::size_t size);
int fuzzUsersLog(const std::uint8_t* data, std::size_t size);
int fuzzExchange(const std::uint8_t* data, std::size_t size);
int fuzzWorkers(const std::uint8_t* data, std::size_t size);
int fuzzHistoryMerge(const std::uint8_t* data, std::size_t size);
int fuzzUserNames(const std::uint8_t* data, std::size_t size);

// One-time set-up (settings in a test location), done once per process.
void fuzzInitialize();

struct FuzzTarget
{
    const char* name; // folder name under fuzz/regressions and the executable's suffix
    int (*entry)(const std::uint8_t* data, std::size_t size);
};
const QVector<FuzzTarget>& fuzzTargets();
int runFuzzTarget(const FuzzTarget& target, const QByteArray& input);

struct FuzzSeed
{
    QString name;
    QByteArray bytes;
    bool complete; // expected to go the whole way
};
// Seed inputs of a target, built from the same shapes as the test fixtures.
QVector<FuzzSeed> fuzzSeeds(const QString& target);

// Aborts with a message when an invariant does not hold.
void fuzzCheck(bool condition, const char* what);
