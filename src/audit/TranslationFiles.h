#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// Where the compiled translations (audit_xx.qm, qt_xx.qm) are looked for, in order: the
// executable's folder (a build tree, or a copy of the program), then the installed data folder
// of the program (relative to the executable, then the configured prefix).
QStringList translationSearchDirs();

// Loads fileName from the first folder that has it; with overrideDir set, from that folder only.
// False when no folder has a loadable file (the texts then stay in English).
bool loadTranslationFile(QTranslator& translator, const QString& fileName,
                         const QString& overrideDir = QString());

// A text of the window's translation context: the decoders, the audit file and the exports
// speak with the window's words, so one translation serves them all. Mark the source with
// QT_TRANSLATE_NOOP("MainWindow", ...) so that lupdate finds it.
QString trMain(const char* source);
