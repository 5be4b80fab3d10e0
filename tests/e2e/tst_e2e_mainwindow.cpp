// The main window's download against the simulator shows what opening the saved file shows.

#include "DevsimProcess.h"
#include "DialogMessages.h"
#include "FileDialog.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "SelectLockDialog.h"
#include "Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Everything the window shows of an audit, as text.
QStringList shownTexts(MainWindow& window)
{
    QStringList texts;
    for (const char* name : {"tableWidget", "tableWidget_2"}) {
        const auto* table = window.findChild<QTableWidget*>(QLatin1String(name));
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* item = table->item(row, column);
                cells << (item ? item->text() : QString());
            }
            texts << cells.join(QLatin1Char('|'));
        }
    }
    const QList<QLabel*> labels = window.findChildren<QLabel*>(QRegularExpression("^label.+"));
    for (const QLabel* label : labels) {
        if (!label->objectName().endsWith(QLatin1String("Caption")))
            texts << label->objectName() + QLatin1Char('=') + label->text();
    }
    return texts;
}

} // namespace

class TestE2eMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats), whatever
        // an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
        QVERIFY(m_dir.isValid());
        DialogMessages::setHook(
            [this](QMessageBox::Icon, const QString&, const QString& text) { m_messages << text; });
    }

    void downloadThenSaveAndOpen()
    {
        DevsimProcess sim;
        QVERIFY2(sim.start(QStringLiteral("keypad"),
                           {"--speed", "20", "--events", "120", "--seed", "3"}),
                 qPrintable(sim.error()));
        sim.exportPorts();
        QVERIFY(sim.deviceIndex() >= 0);

        MainWindow window;
        window.findChild<QComboBox*>(QStringLiteral("comboBox"))
            ->setCurrentIndex(sim.deviceIndex());
        // Ask for every event.
        auto* timer = new QTimer(&window);
        connect(timer, &QTimer::timeout, [timer] {
            if (auto* dialog = qobject_cast<SelectLockDialog*>(QApplication::activeModalWidget())) {
                timer->stop();
                dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText("0");
                dialog->on_pushButtonOk_clicked();
            }
        });
        timer->start(10);
        window.on_btnDownlad_clicked();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Done")});
        auto* events = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        QVERIFY(events->rowCount() > 0);
        QCOMPARE(window.auditStore().lockEvents.size(), 120);
        const QStringList downloaded = shownTexts(window);

        const QString path = m_dir.filePath(QStringLiteral("downloaded.caud"));
        FileDialog::setNextFileName(path);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        window.on_buttonSave_clicked();
        QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});

        MainWindow reopened;
        FileDialog::setNextFileName(path);
        reopened.on_buttonOpen_clicked();
        QCOMPARE(shownTexts(reopened), downloaded);
        MessageBox::clearHooks();
        FileDialog::clearHooks();
    }

private:
    QStringList m_messages;
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestE2eMainWindow)
#include "tst_e2e_mainwindow.moc"
