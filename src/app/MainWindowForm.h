#pragma once

#include <QVector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The main window's widgets, built in code. Object names are the ones the slots and the other
// parts of the program look for; texts are set by retranslateUi in the context "MainWindow".
class MainWindow
{
public:
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* buttonNew = nullptr;
    QToolButton* buttonSave = nullptr;
    QToolButton* buttonOpen = nullptr;
    QToolButton* buttonExport = nullptr;
    QToolButton* buttonWriteDallas = nullptr;
    QToolButton* buttonReadDallas = nullptr;
    QToolButton* btnDownlad = nullptr;
    QToolButton* buttonArchive = nullptr;
    QToolButton* btnSettings = nullptr;
    QToolButton* btnLanguage = nullptr;
    QToolButton* buttonAbout = nullptr;
    QLabel* label = nullptr;
    QComboBox* comboBox = nullptr;
    QToolButton* buttonRefresh = nullptr;
    QTabWidget* tabWidget = nullptr;

    // Events tab.
    QWidget* tab = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* labelDlDate2Caption = nullptr;
    QLabel* labelDlDate2 = nullptr;
    QLabel* labelDlDateCaption = nullptr;
    QLabel* labelDlDate = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QLabel* labelFrom = nullptr;
    QLabel* labelTo = nullptr;
    QLabel* labelHours = nullptr;
    QComboBox* comboBoxFrom = nullptr;
    QComboBox* comboBoxFromDay = nullptr;
    QComboBox* comboBoxFromMonth = nullptr;
    QComboBox* comboBoxTo = nullptr;
    QComboBox* comboBoxToDay = nullptr;
    QComboBox* comboBoxToMonth = nullptr;
    QComboBox* comboBoxAddSub = nullptr;
    QComboBox* comboBoxHours = nullptr;
    QPushButton* pushButton = nullptr;
    QGroupBox* groupBox_4 = nullptr;
    QWidget* widget = nullptr;
    QTableWidget* tableWidget = nullptr;

    // Configuration tab: captions and value labels in panel order.
    QWidget* tab_2 = nullptr;
    QGroupBox* groupBox = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QVector<QLabel*> informationCaptions;
    QVector<QLabel*> informationValues;
    QVector<QLabel*> configurationCaptions;
    QVector<QLabel*> configurationValues;

    // Users tab.
    QWidget* tab_3 = nullptr;
    QTableWidget* tableWidget_2 = nullptr;

    void setupUi(QMainWindow* mainWindow);
    void retranslateUi(QMainWindow* mainWindow);
};

} // namespace Ui
