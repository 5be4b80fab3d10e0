#pragma once

#include <QString>

// A file written under a fresh name beside its target, which replaces the target only once the
// writer reports success: a failed export never leaves a half-written file behind, nor destroys
// an earlier file of the same name.
class ExportFile
{
public:
    explicit ExportFile(const QString& target);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Where the writer writes.
    QString partPath() const { return m_part; }
    // Moves the written file onto the target; false (and the part removed) on failure.
    bool commit();

private:
    QString m_target;
    QString m_part;
    bool m_committed = false;
};
