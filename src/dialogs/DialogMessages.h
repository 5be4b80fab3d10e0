#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Message boxes of the operation dialogs. Tests install a hook that records the box and returns
// at once, so that no modal box blocks them.
namespace DialogMessages {

using Hook = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;

// Replaces the boxes by the hook; an empty hook brings the boxes back.
void setHook(Hook hook);

// A modal box without parent, the program title, one OK button.
void critical(const QString& text);
// With an informative line under the text (the hook gets the text only).
void critical(const QString& text, const QString& informative);
void information(const QString& text);

} // namespace DialogMessages
