// Opens, shows, fills and closes the main window a few times. Built in the sanitizer build only,
// where the leak checker runs at exit: anything a cycle leaks is reported there and fails the
// test.
#include "app/MainWindow.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"

#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

#include <memory>

class TestMainWindowLeaks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void openShowClose();
};

void TestMainWindowLeaks::openShowClose()
{
    const QString fixture = QStringLiteral(CORVATEX_LEAK_FIXTURE);
    QVERIFY(QFile::exists(fixture));
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        FileDialog::setNextFileName(fixture);
        window->on_buttonOpen_clicked();
        QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
                 qPrintable(MessageBox::answeredBoxes().join('\n')));
        auto* events = window->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        QVERIFY(events != nullptr);
        QVERIFY(events->rowCount() > 0);
        window->close();
        QCoreApplication::processEvents();
    }
}

QTEST_MAIN(TestMainWindowLeaks)
#include "tst_mainwindowleaks.moc"
