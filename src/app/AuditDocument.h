#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// The audit on show as a document: where it came from (a file, a download, a key read), whether
// it has been saved since, and whether it is a download kept in part after an interruption. It
// gives the window's title, the name the first Save suggests and the marks of a partial audit.
class AuditDocument
{
    Q_DECLARE_TR_FUNCTIONS(AuditDocument)

public:
    // Nothing on show (start, New, a reset before a load).
    void clear();
    // A download: the lock's serial number and when it was read. keptEvents >= 0: a download
    // interrupted after that many events, kept in part.
    void downloaded(const QString& serial, const QDateTime& when, int keptEvents = -1);
    void keyRead(const QString& serial, const QDateTime& when);
    // An audit file opened; its stored label says whether it was a partial download.
    void opened(const QString& path, const QString& storedLabel);
    void saved(const QString& path);
    // The user chose to drop the changes.
    void discarded() { m_unsaved = false; }

    bool isUnsaved() const { return m_unsaved; }
    bool isPartial() const { return m_partial; }
    QString filePath() const { return m_path; }

    // For QWidget::setWindowTitle with setWindowModified(isUnsaved()): the file name, or the
    // lock's serial number for an audit not saved yet, then the program title.
    QString windowTitle() const;
    // The first Save's name: serial number and download date, in folder.
    QString suggestedPath(const QString& folder) const;

    // The shown download date with the partial mark, as the report header and the file carry it.
    QString markedLabel(const QString& label) const;
    // A stored label that carries the partial mark, in whatever language it was written.
    static bool isPartialLabel(const QString& label);
    // The status line's words for a partial audit ("" for a whole one).
    QString partialStatus() const;

private:
    QString m_path;
    QString m_serial;
    QDateTime m_when;
    bool m_unsaved = false;
    bool m_partial = false;
    int m_keptEvents = -1;
};
