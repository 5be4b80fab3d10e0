/*
 * Shows the system print dialog, unless a test has queued an answer. In that case the dialog's
 * title is recorded and the answer function sets up the printer and decides whether printing goes
 * ahead.
 */
#include "gui/PrintDialog.h"

#include <QList>
#include <QPrintDialog>

namespace {
QList<PrintDialog::Answer>& nextAnswers()
{
    static QList<PrintDialog::Answer> answers;
    return answers;
}

QStringList& answered()
{
    static QStringList titles;
    return titles;
}
} // namespace

bool PrintDialog::exec(QPrinter* printer, QWidget* parent, const QString& title)
{
    if (!nextAnswers().isEmpty()) {
        answered().append(title);
        const Answer answer = nextAnswers().takeFirst();
        // An empty queued function counts as a cancel, as does one that returns false.
        return answer && answer(printer);
    }
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialog::setNextAnswer(Answer answer)
{
    nextAnswers().append(std::move(answer));
}

QStringList PrintDialog::answeredTitles()
{
    return answered();
}

void PrintDialog::clearHooks()
{
    nextAnswers().clear();
    answered().clear();
}
