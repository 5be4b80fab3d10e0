#include "app/CommandTips.h"

#include "app/MainWindowForm.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QToolButton>

namespace CommandTips {

void apply(Ui::MainWindow* ui)
{
    const auto tip = [](const char* text, const QKeySequence& keys = QKeySequence()) {
        // Translated when called, under the "CommandTips" context, so running apply again after a
        // language change refreshes every tip; QT_TRANSLATE_NOOP below only marks the texts for
        // extraction.
        const QString said = QCoreApplication::translate("CommandTips", text);
        if (keys.isEmpty())
            return said;
        // For example "Save the audit to a file (Ctrl+S)"; NativeText spells the keys as the
        // platform shows them.
        return said + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
               QLatin1Char(')');
    };
    // The shortcut is only named in the tip; no key is bound to the button here.
    ui->buttonNew->setToolTip(tip(QT_TRANSLATE_NOOP("CommandTips", "Close the audit on show"),
                                  QKeySequence(Qt::CTRL | Qt::Key_N)));
    ui->buttonSave->setToolTip(tip(QT_TRANSLATE_NOOP("CommandTips", "Save the audit to a file"),
                                   QKeySequence(Qt::CTRL | Qt::Key_S)));
    ui->buttonOpen->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Open an audit file; the arrow lists recent files"),
            QKeySequence(Qt::CTRL | Qt::Key_O)));
    // Buttons without a shortcut get the sentence alone, since an empty QKeySequence adds no
    // parentheses.
    ui->buttonExport->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Export the audit as a PDF report or a workbook")));
    ui->buttonWriteDallas->setToolTip(tip(QT_TRANSLATE_NOOP(
        "CommandTips", "Erase a Dallas key and prepare it to collect a lock's audit")));
    ui->buttonReadDallas->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Read the audit collected on a Dallas key")));
    ui->btnDownlad->setToolTip(tip(QT_TRANSLATE_NOOP(
        "CommandTips", "Download the audit or the users log from the lock through the keypad")));
    ui->buttonArchive->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Show every audit kept in the archive, per lock")));
    ui->btnSettings->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Date and hour formats and the audit type")));
    ui->btnLanguage->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Choose the language of the program")));
    ui->buttonAbout->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Version, licence and the update check")));
    // A single key with no modifier, shown as "(F5)".
    ui->buttonRefresh->setToolTip(
        tip(QT_TRANSLATE_NOOP("CommandTips", "Look for the USB interfaces again"),
            QKeySequence(Qt::Key_F5)));
}

} // namespace CommandTips
