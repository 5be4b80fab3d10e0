#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// The interface language of the command-line tool. The commands that print the program's texts
// take --lang it|en|es; without it they speak the language stored under "Language", as the
// program does.
namespace CliLanguage {

QCommandLineOption option();

// "it", "en" or "es" for a stored "Language" value: 0, 1, 2; any other value is English.
QString codeForSetting(int stored);

// Loads audit_<code>.qm and qt_<code>.qm from the executable's folder into the application,
// replacing a language installed before. A missing file leaves those texts in English (English
// needs none).
void install(const QString& code);

// When options holds --lang: installs the language it names, or the stored one when it is
// absent. False, with the message on standard error, when --lang names no language of the
// program. Does nothing for a command without --lang.
bool apply(const QCommandLineParser& parser, const QList<QCommandLineOption>& options);

} // namespace CliLanguage
