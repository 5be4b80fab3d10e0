#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// What the main window shows, as plain texts: the source of the workbook and of the PDF report.
// The window fills it from its widgets; the command-line tool from an audit file. Every text is
// taken exactly as displayed (current language and date format).
struct ReportData
{
    static constexpr int eventColumnCount =
        7; // #, Device, Date, Date with DST, User, Event, Event ID
    static constexpr int dstColumn = 3;
    static constexpr int userColumnCount = 3; // User, Status, Opening mode
    static constexpr int configurationCount = 18;

    // Events table rows, hidden (filtered) rows included. Each row has seven texts; the
    // "Date with DST" texts are kept even while that column is hidden (usually empty then).
    QVector<QStringList> eventRows;
    // Per event row: the "Date with DST" cell carries the yellow mark.
    QVector<bool> dstMarked;
    // Columns before the seven of the events (a search over every lock: serial number and lock
    // name): their titles, and per event row their texts.
    QStringList leadingTitles;
    QVector<QStringList> leadingCells;
    // Users table rows, three texts each.
    QVector<QStringList> userRows;
    // Configuration panel, in panel order (see configurationLabelName): the caption as displayed
    // (translated, ending with a colon) and the value label's text.
    std::array<QString, configurationCount> configurationCaptions;
    std::array<QString, configurationCount> configurationValues;
    // labelDlDate: the keypad's date and time at audit download.
    QString downloadDate;
    // Which lock, for the PDF's title: labelLockName and labelLockSN.
    QString lockName;
    QString serialNumber;
    // Which lock: the information panel's captions and values (lock name, serial number, lock
    // and keypad versions, keypad and PC date/time at download), only those with a value.
    QVector<QPair<QString, QString>> information;
    // The daylight-saving correction is applied: the "Date with DST" column is shown.
    bool dstApplied = false;
    // Per event row, the name behind its user number; empty (no rows) when the lock has no
    // names: then the reports have no Name column.
    QStringList eventNames;
    // Per event row, what makes it stand out ("Alarm: wrong codes"), or empty; may be shorter
    // than the rows (the rest stand out in nothing).
    QStringList standOut;
    // A lock's archived history: events and information only, no users or configuration.
    bool eventsOnly = false;

    // Cells out of range read as empty texts.
    QString eventCell(int row, int column) const;
    QString leadingCell(int row, int column) const;
    bool isDstMarked(int row) const;
    bool hasNames() const { return !eventNames.isEmpty(); }
    QString eventName(int row) const { return eventNames.value(row); }
    QString standOutReason(int row) const { return standOut.value(row); }
    QString userCell(int row, int column) const;

    // Object name of the value label of configuration entry index (0..17), e.g. "labelTD".
    static QString configurationLabelName(int index);
    // Index of a value label's object name, -1 when it is not one of the eighteen.
    static int configurationIndex(const QString& labelName);
    // The caption of entry index translated into the current language ("Time delay:").
    static QString defaultCaption(int index);

    // Stores caption and value of the entry whose value label is labelName; false if unknown.
    bool setConfiguration(const QString& labelName, const QString& caption, const QString& value);
    // Every caption = defaultCaption.
    void setDefaultCaptions();
    // Adds an information pair when the value is not empty.
    void addInformation(const QString& caption, const QString& value);
    // Whether labelName is one of the information panel's value labels.
    static bool isInformationLabel(const QString& labelName);
};

// Texts shared by the exports, translated in the context of the window that shows them.
namespace ExportTexts {
QString audit();         // sheet name and report heading "Audit"
QString users();         // "Users"
QString configuration(); // "Configuration"
QString information();   // "Information"
// Events table column titles, translated ("#" included).
QStringList eventColumnTitles();
// "Name", the extra column of a lock with user names.
QString nameColumnTitle();
// Users table column titles, translated.
QStringList userColumnTitles();
// The message of a workbook or report that could not be written.
QString exportFailed();
} // namespace ExportTexts

// fileName with ".<suffix>" appended when it has no suffix at all.
QString withDefaultSuffix(const QString& fileName, const QString& suffix);
