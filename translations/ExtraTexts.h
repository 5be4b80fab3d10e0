#pragma once

// Texts that the export library passes through a local helper named tr(); lupdate takes every
// tr( for its own and skips the marker inside, so these would never reach the translation files.
// Listed here only to be extracted (this header is not compiled); drop an entry once its helper
// no longer hides it.
//
//     lupdate -locations none -no-obsolete src translations -ts translations/audit_it.ts ...

#include <QtGlobal>

namespace ExtraTexts {
[[maybe_unused]] const char* const texts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Page"),
    QT_TRANSLATE_NOOP("MainWindow", "of"),
    QT_TRANSLATE_NOOP("MainWindow", "Unable to export the audit"),
};
} // namespace ExtraTexts
