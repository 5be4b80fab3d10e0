/*
 * Finds and loads translation files, and translates texts in the "MainWindow" context. The search
 * looks beside the executable, then in the relative share folder, then in the install folder fixed
 * at build time, skipping any repeat; an override folder replaces that whole list.
 */
#include "audit/TranslationFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

QStringList translationSearchDirs()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList dirs{exeDir};
    const QString relative =
        QDir::cleanPath(exeDir + QStringLiteral("/../share/corvatex-audit/translations"));
    const QString installed = QStringLiteral(CORVATEX_TRANSLATIONS_DIR);
    for (const QString& dir : {relative, installed}) {
        if (!dirs.contains(dir))
            dirs.append(dir);
    }
    return dirs;
}

bool loadTranslationFile(QTranslator& translator, const QString& fileName,
                         const QString& overrideDir)
{
    const QStringList dirs =
        overrideDir.isEmpty() ? translationSearchDirs() : QStringList{overrideDir};
    for (const QString& dir : dirs) {
        // The first folder where loading succeeds wins, and later folders are not tried.
        if (translator.load(fileName, dir))
            return true;
    }
    return false;
}

QString trMain(const char* source)
{
    return QCoreApplication::translate("MainWindow", source);
}
