/*
 * Tracks the audit on show as a document. Each loader (downloaded, keyRead, opened) first resets
 * everything with clear and then records where the audit came from, so nothing of the previous
 * audit survives; saved and discarded change only the path and the unsaved flag. From that state
 * it derives the window title, the name the first Save suggests, and the partial-download mark.
 * markedLabel writes that mark into the stored label, and isPartialLabel recognises it when the
 * file is opened again.
 */
#include "app/AuditDocument.h"

#include "gui/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

void AuditDocument::clear()
{
    *this = AuditDocument();
}

void AuditDocument::downloaded(const QString& serial, const QDateTime& when, int keptEvents)
{
    // Resets keptEvents to -1 as well, so it counts only when this call gives one.
    clear();
    m_serial = serial;
    m_when = when;
    m_unsaved = true;
    // The default -1 means a whole download; 0 or more marks it partial, and partialStatus then
    // shows the count.
    m_partial = keptEvents >= 0;
    m_keptEvents = keptEvents;
}

void AuditDocument::keyRead(const QString& serial, const QDateTime& when)
{
    clear();
    m_serial = serial;
    m_when = when;
    m_unsaved = true;
}

void AuditDocument::opened(const QString& path, const QString& storedLabel)
{
    clear();
    m_path = path;
    // An opened file is not unsaved, and keptEvents stays -1, so its status shows no event count.
    m_partial = isPartialLabel(storedLabel);
}

void AuditDocument::saved(const QString& path)
{
    m_path = path;
    m_unsaved = false;
}

QString AuditDocument::windowTitle() const
{
    QString shown;
    // The file name wins over the serial number once the audit has a path.
    if (!m_path.isEmpty())
        shown = QFileInfo(m_path).fileName();
    else if (!m_serial.isEmpty())
        shown = tr("Lock %1").arg(m_serial);
    // With neither a path nor a serial number there is no "[*]", so the title never shows the
    // unsaved mark.
    if (shown.isEmpty())
        return MessageBox::programTitle();
    if (m_partial)
        shown += QLatin1Char(' ') + tr("(partial)");
    // "[*]" is where the window puts its "*" while the audit is unsaved.
    return shown + QStringLiteral("[*] - ") + MessageBox::programTitle();
}

QString AuditDocument::suggestedPath(const QString& folder) const
{
    QString serial = m_serial;
    // Only what every file system takes.
    serial.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    QString name = serial.isEmpty() ? QStringLiteral("audit") : serial;
    if (m_when.isValid())
        name += QLatin1Char('_') + m_when.date().toString(Qt::ISODate);
    // Gives, for example, "AB_12_3_YYYY-MM-DD_partial.caud", or "audit.caud" with no serial number
    // and no valid time.
    if (m_partial)
        name += QStringLiteral("_partial");
    name += QStringLiteral(".caud");
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString AuditDocument::markedLabel(const QString& label) const
{
    // A label that already carries a mark is not marked twice.
    if (!m_partial || isPartialLabel(label))
        return label;
    // Brackets never occur in a date: they tell the mark in any language.
    return label + QStringLiteral(" [") + tr("partial download") + QLatin1Char(']');
}

bool AuditDocument::isPartialLabel(const QString& label)
{
    // Goes by the shape " […]" alone, not by the translated words, so a mark written in any
    // language is found.
    return label.endsWith(QLatin1Char(']')) && label.contains(QStringLiteral(" ["));
}

QString AuditDocument::partialStatus() const
{
    if (!m_partial)
        return QString();
    if (m_keptEvents >= 0)
        return tr("Partial download: %1 events kept").arg(m_keptEvents);
    return tr("Partial download");
}
