/*
 * Routes the operation dialogs' boxes either to an installed hook or to MessageBox. The hook lives
 * in a function-local static shared by all calls; show checks it each time, so setHook takes
 * effect from the next box on.
 */
#include "DialogMessages.h"

#include "MessageBox.h"

namespace DialogMessages {

namespace {

Hook& currentHook()
{
    static Hook hook;
    return hook;
}

void show(QMessageBox::Icon icon, const QString& text, const QString& informative = QString())
{
    if (currentHook()) {
        currentHook()(icon, MessageBox::programTitle(), text);
        return;
    }
    // Any icon other than Critical is shown as an information box.
    if (icon == QMessageBox::Critical)
        MessageBox::critical(nullptr, text, informative);
    else
        MessageBox::information(nullptr, text, informative);
}

} // namespace

void setHook(Hook hook)
{
    currentHook() = std::move(hook);
}

void critical(const QString& text)
{
    show(QMessageBox::Critical, text);
}

void critical(const QString& text, const QString& informative)
{
    show(QMessageBox::Critical, text, informative);
}

void information(const QString& text)
{
    show(QMessageBox::Information, text);
}

} // namespace DialogMessages
