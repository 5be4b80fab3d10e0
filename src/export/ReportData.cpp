/*
 * Implements ReportData's range-checked readers, the lookup between configuration entry indexes
 * and value-label object names, the translated texts the exports share, and the default-suffix
 * helper. Configuration entries come from the shared panel label table, where they follow the
 * information labels. setConfiguration finds an entry's index by the label's object name and
 * stores the caption and the value at that index in the two parallel arrays. setDefaultCaptions
 * refills only the captions. Titles and headings stay untranslated until an ExportTexts function
 * is called, so each call uses the current language.
 */
#include "export/ReportData.h"

#include "audit/LockInfoDecoding.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Marked with QT_TRANSLATE_NOOP so the "MainWindow" context picks them up; eventColumnTitles
// translates them on each call. More initializers than eventColumnCount fail to compile.
const char* const eventTitles[ReportData::eventColumnCount] = {
    QT_TRANSLATE_NOOP("MainWindow", "#"),        QT_TRANSLATE_NOOP("MainWindow", "Device"),
    QT_TRANSLATE_NOOP("MainWindow", "Date"),     QT_TRANSLATE_NOOP("MainWindow", "Date with DST"),
    QT_TRANSLATE_NOOP("MainWindow", "User"),     QT_TRANSLATE_NOOP("MainWindow", "Event"),
    QT_TRANSLATE_NOOP("MainWindow", "Event ID"),
};

const char* const userTitles[ReportData::userColumnCount] = {
    QT_TRANSLATE_NOOP("MainWindow", "User"),
    QT_TRANSLATE_NOOP("MainWindow", "Status"),
    QT_TRANSLATE_NOOP("MainWindow", "Opening mode"),
};

// A change in the number of configuration labels stops the build instead of leaving entries
// without storage in the two arrays.
static_assert(ReportData::configurationCount == configurationLabelCount,
              "the report holds every configuration label");

// Entry index of the configuration panel, in panel order.
const PanelLabel& configurationLabel(int index)
{
    // Configuration labels follow the information labels in the shared table, so index 2 reads
    // entry informationLabelCount + 2. There is no range check here; the public callers check the
    // index first.
    return informationPanelLabels()[std::size_t(informationLabelCount + index)];
}

// The row and the column are both checked, so a negative index, or a row shorter than the others,
// reads as an empty text.
QString cell(const QVector<QStringList>& rows, int row, int column)
{
    if (row < 0 || row >= rows.size())
        return QString();
    const QStringList& texts = rows.at(row);
    return column >= 0 && column < texts.size() ? texts.at(column) : QString();
}

} // namespace

QString ReportData::eventCell(int row, int column) const
{
    return cell(eventRows, row, column);
}

QString ReportData::leadingCell(int row, int column) const
{
    return cell(leadingCells, row, column);
}

bool ReportData::isDstMarked(int row) const
{
    // dstMarked may be shorter than eventRows; rows past its end read as unmarked.
    return row >= 0 && row < dstMarked.size() && dstMarked.at(row);
}

QString ReportData::userCell(int row, int column) const
{
    return cell(userRows, row, column);
}

QString ReportData::configurationLabelName(int index)
{
    if (index < 0 || index >= configurationCount)
        return QString();
    // objectName is a C string, read as Latin-1.
    return QString::fromLatin1(configurationLabel(index).objectName);
}

int ReportData::configurationIndex(const QString& labelName)
{
    // Linear, exact and case-sensitive search over all entries; the first match wins.
    for (int i = 0; i < configurationCount; ++i) {
        if (labelName == QLatin1String(configurationLabel(i).objectName))
            return i;
    }
    return -1;
}

QString ReportData::defaultCaption(int index)
{
    if (index < 0 || index >= configurationCount)
        return QString();
    return panelCaption(configurationLabel(index));
}

bool ReportData::setConfiguration(const QString& labelName, const QString& caption,
                                  const QString& value)
{
    const int index = configurationIndex(labelName);
    // An unknown name leaves both arrays unchanged. A second call for the same label overwrites
    // the first.
    if (index < 0)
        return false;
    configurationCaptions[index] = caption;
    configurationValues[index] = value;
    return true;
}

void ReportData::setDefaultCaptions()
{
    // Only the captions are reset; the values stay as they are.
    for (int i = 0; i < configurationCount; ++i)
        configurationCaptions[i] = defaultCaption(i);
}

void ReportData::addInformation(const QString& caption, const QString& value)
{
    // A pair with an empty value is dropped. The same caption added twice gives two pairs.
    if (!value.isEmpty())
        information.append({caption, value});
}

bool ReportData::isInformationLabel(const QString& labelName)
{
    // This list is fixed here and does not depend on the panel label table.
    static const char* const names[] = {"labelLockName",      "labelLockSN", "labelLockVersion",
                                        "labelKeypadVersion", "labelDlDate", "labelDlDate2"};
    for (const char* name : names) {
        if (labelName == QLatin1String(name))
            return true;
    }
    return false;
}

namespace ExportTexts {

QString audit()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Audit"));
}

QString users()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Users"));
}

QString configuration()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Configuration"));
}

QString information()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Information"));
}

QStringList eventColumnTitles()
{
    QStringList titles;
    for (const char* title : eventTitles)
        titles << trMain(title);
    return titles;
}

QString nameColumnTitle()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Name"));
}

QStringList userColumnTitles()
{
    QStringList titles;
    for (const char* title : userTitles)
        titles << trMain(title);
    return titles;
}

QString exportFailed()
{
    return trMain(QT_TRANSLATE_NOOP("MainWindow", "Unable to export the audit"));
}

} // namespace ExportTexts

QString withDefaultSuffix(const QString& fileName, const QString& suffix)
{
    // "report" with "xlsx" gives "report.xlsx", and "report.pdf" is kept. QFileInfo reads only the
    // file name, so in "v1.2/report" the dot in the folder does not count as a suffix. An empty
    // name is returned unchanged.
    if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // QFileInfo reports no suffix for "report.", so without this branch the result would be
    // "report..xlsx".
    if (fileName.endsWith(QLatin1Char('.')))
        return fileName + suffix;
    return fileName + QLatin1Char('.') + suffix;
}
