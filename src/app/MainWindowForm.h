#pragma once

// The main window's widgets keep the generated names that the slots (on_<name>_clicked) and the
// rest of the program find them by. What the less telling ones are:
//
//   btnDownlad        Download button (Audit, Users log menu); the name's spelling is kept
//   btnSettings       Settings button
//   btnLanguage       Language button (Italian, English, Spanish menu)
//   label             the bridge picture beside the interface list
//   comboBox          the interface list (bridges found; InterfaceList)
//   buttonRefresh     refreshes the interface list
//   tabWidget         the three tabs: tab Events, tab_2 Configuration, tab_3 Users
//   labelDlDate2      PC date/time at audit download
//   labelDlDate       keypad date/time at audit download
//   groupBox_3        the daylight-saving panel (comboBoxFrom ... comboBoxHours; DstLists)
//   pushButton        the panel's "Set": runs the daylight-saving correction
//   groupBox_4        "Filters"; widget inside it holds the filter bar, searchBar the date
//                     range, the search and the count under it
//   tableWidget       the events table (EventColumns)
//   groupBox          "Informations": lock name, serial number, versions
//   groupBox_2        "Configuration": the lock's configuration values
//   tableWidget_2     the users table
//
// Each value label (labelLockName, labelTD, ...) has its caption beside it, named
// <label>Caption.

#include <QVector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QTabWidget;
class SearchBar;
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
    SearchBar* searchBar = nullptr;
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
