/*
 * Runs the save-as and print flows for reports. exportWithDialog narrows an audit export to
 * exportFileWithDialog, which asks for a file name, shows a wait cursor around the caller's
 * writer, and then reports success or the failure. On failure, exportFailureReason supplies the
 * detail that names the place. The print functions set up report pages in a TextPrinter and pass
 * it to printWithDialog, which resets the device to native output before the print dialog opens.
 */
#include "dialogs/ExportDialog.h"

#include "export/ExcelExport.h"
#include "export/PdfReport.h"
#include "export/TextPrinter.h"
#include "export/UsersLogReport.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "gui/PrintDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

void exportWithDialog(QWidget* parent, ExportKind kind, const std::function<ReportData()>& data)
{
    const bool pdf = kind == ExportKind::Pdf;
    // The writer captures pdf and data by reference. That is valid only because
    // exportFileWithDialog calls it before it returns.
    exportFileWithDialog(
        parent, kind,
        [&](const QString& fileName, QString* error) {
            const ReportData report = data();
            return pdf ? writeAuditReport(report, fileName, error)
                       : writeAuditWorkbook(report, fileName, error);
        },
        QCoreApplication::translate("MainWindow", "Audit successfully exported"));
}

void exportFileWithDialog(QWidget* parent, ExportKind kind,
                          const std::function<bool(const QString&, QString*)>& write,
                          const QString& doneText)
{
    const bool pdf = kind == ExportKind::Pdf;
    // The filter picks the extension. The empty directory and file name leave the starting place
    // to FileDialog.
    const QString fileName = FileDialog::getSaveFileName(
        parent, QString(), QString(),
        pdf ? QStringLiteral("Pdf Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
    // An empty name means the dialog was cancelled, so nothing is written or shown.
    if (fileName.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the wait cursor appear before a long write keeps the event loop from running.
    QCoreApplication::processEvents();
    QString error;
    const bool written = write(fileName, &error);
    // Restored before any message box, so the box is not shown under the busy cursor.
    QApplication::restoreOverrideCursor();
    if (written)
        MessageBox::information(parent, doneText);
    else
        MessageBox::critical(parent, error, exportFailureReason(fileName));
}

// The checks run from the folder to the file, and the first that fails gives the reason. For
// "/x/missing/a.pdf" with no "/x/missing", the result is "/x/missing: No such file or directory".
// If "a.pdf" exists and is read-only in a usable folder, it is ".../a.pdf: Permission denied".
QString exportFailureReason(const QString& fileName)
{
    const QFileInfo target(fileName);
    const QFileInfo folder(target.absolutePath());
    // In the system's own words: the folder first, then a file that is already there.
    const auto reason = [](const QFileInfo& place, const char* text) {
        // The texts are marked with QT_TRANSLATE_NOOP and looked up here in the same
        // "ExportDialog" context, so the two contexts must stay equal.
        return QDir::toNativeSeparators(place.absoluteFilePath()) + QStringLiteral(": ") +
               QCoreApplication::translate("ExportDialog", text);
    };
    if (!folder.exists())
        return reason(folder, QT_TRANSLATE_NOOP("ExportDialog", "No such file or directory"));
    if (!folder.isDir())
        return reason(folder, QT_TRANSLATE_NOOP("ExportDialog", "Not a directory"));
    // Creating a file needs both write and search (execute) permission on the folder.
    if (!folder.isWritable() || !folder.isExecutable())
        return reason(folder, QT_TRANSLATE_NOOP("ExportDialog", "Permission denied"));
    if (target.exists() && !target.isWritable())
        return reason(target, QT_TRANSLATE_NOOP("ExportDialog", "Permission denied"));
    // When no cause is found, the native path alone is the detail.
    return QDir::toNativeSeparators(target.absoluteFilePath());
}

bool printWithDialog(TextPrinter& printer, const QTextDocument* document, QWidget* parent,
                     const QString& caption)
{
    QPrinter* device = printer.printer();
    // Native format and an empty output file name keep an earlier PDF setting on this printer from
    // sending the print into a file.
    device->setOutputFormat(QPrinter::NativeFormat);
    device->setOutputFileName(QString());
    const QString title =
        caption.isEmpty() ? QCoreApplication::translate("ExportDialog", "Print Document") : caption;
    if (!PrintDialog::exec(device, parent, title))
        return false;
    printer.printDocument(document);
    return true;
}

bool printReportPages(const ReportPages& pages, QWidget* parent)
{
    TextPrinter printer;
    setUpReport(printer, pages, QString());
    // A null document prints the body that setUpReport stored in the printer.
    return printWithDialog(printer, nullptr, parent);
}

bool printAuditReport(const ReportData& data, QWidget* parent)
{
    return printReportPages(auditReportPages(data), parent);
}

bool printUsersLog(const UsersLogReport& report, QWidget* parent)
{
    return printReportPages(usersLogReportPages(report), parent);
}
