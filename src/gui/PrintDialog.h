#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The print dialog of the program, with a hook so that tests can give the answer.
class PrintDialog
{
public:
    // The system's print dialog for printer under the given title; true when the user chose to
    // print, with the printer set up as chosen.
    static bool exec(QPrinter* printer, QWidget* parent, const QString& title);

    // Test hook: the next dialog is not shown. The answer sets the printer up as a user would
    // (a printer, a file) and returns whether to print. Answers queue up, one per dialog.
    using Answer = std::function<bool(QPrinter* printer)>;
    static void setNextAnswer(Answer answer);
    // The titles of the dialogs answered through the hook, oldest first.
    static QStringList answeredTitles();
    static void clearHooks();
};
