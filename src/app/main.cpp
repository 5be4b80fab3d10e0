#include "app/MainWindow.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // Answered before the toolkit starts, so it works without a display too.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("corvatex-audit %s\n", CORVATEX_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: corvatex-audit [--version] [FILE.caud] [toolkit options]\n"
                        "The desktop program of Corvatex Audit; see also corvatex-audit-cli.\n");
            return 0;
        }
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Sharp at 150 % and other scalings; Qt 6 always scales.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
    QApplication application(argc, argv);
    int result = 0;
    {
        // The window goes before the application object.
        MainWindow window;
        window.show();
        // A file named on the command line (a double-click on it) opens once the window is up.
        const QStringList arguments = QApplication::arguments().mid(1);
        for (const QString& argument : arguments) {
            if (argument.startsWith(QLatin1Char('-')))
                continue;
            QTimer::singleShot(0, &window, [&window, argument] { window.openAuditFile(argument); });
            break;
        }
        result = application.exec();
    }
    return result;
}
