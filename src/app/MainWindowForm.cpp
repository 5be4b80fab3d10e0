#include "app/MainWindowForm.h"

#include "audit/DstCorrection.h"
#include "audit/LockInfoDecoding.h"
#include "gui/MessageBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* commandButton(QWidget* parent, const char* objectName, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(75, 75);
    button->setIcon(QIcon(QString::fromUtf8(icon)));
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Two short lines must fit under the icon of a 75-pixel button with the usual Linux fonts.
    QFont font = button->font();
    if (font.pointSizeF() > 7.5)
        font.setPointSizeF(7.5);
    button->setFont(font);
    return button;
}

QComboBox* dstList(QWidget* parent, const char* objectName)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    return combo;
}

QLabel* namedLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

// Caption/value pairs into a grid, starting at the given column.
void addPairs(QGridLayout* grid, QWidget* parent, const PanelLabel* pairs, int count, int column,
              QVector<QLabel*>& captions, QVector<QLabel*>& values)
{
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(pairs[i].objectName);
        QLabel* caption = namedLabel(parent, name + QStringLiteral("Caption"));
        QLabel* value = namedLabel(parent, name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, i, column);
        grid->addWidget(value, i, column + 1);
        captions << caption;
        values << value;
    }
}

void setUpTableView(QTableWidget* table)
{
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setHighlightSections(false);
}

} // namespace

namespace Ui {

void MainWindow::setupUi(QMainWindow* mainWindow)
{
    mainWindow->setObjectName(QStringLiteral("MainWindow"));
    mainWindow->resize(1180, 700);
    mainWindow->setMinimumSize(1180, 700);
    mainWindow->setWindowIcon(QIcon(QStringLiteral(":/Resources/LogoQuellmark.ico")));

    centralWidget = new QWidget(mainWindow);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setSpacing(6);

    // The command row.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    buttonNew = commandButton(centralWidget, "buttonNew", ":/Resources/new_page-128.png");
    buttonSave = commandButton(centralWidget, "buttonSave", ":/Resources/Save.png");
    buttonOpen = commandButton(centralWidget, "buttonOpen", ":/Resources/Open.png");
    buttonExport = commandButton(centralWidget, "buttonExport", ":/Resources/if_export_32403.png");
    buttonExport->setPopupMode(QToolButton::InstantPopup);
    buttonWriteDallas =
        commandButton(centralWidget, "buttonWriteDallas", ":/Resources/build-256.png");
    buttonReadDallas = commandButton(centralWidget, "buttonReadDallas", ":/Resources/down-256.png");
    btnDownlad = commandButton(centralWidget, "btnDownlad", ":/Resources/down-red.png");
    btnDownlad->setPopupMode(QToolButton::InstantPopup);
    buttonArchive = commandButton(centralWidget, "buttonArchive", ":/Resources/Archive.png");
    btnSettings = commandButton(centralWidget, "btnSettings", ":/Resources/Settings.png");
    btnLanguage =
        commandButton(centralWidget, "btnLanguage", ":/Resources/Select-language-256.png");
    btnLanguage->setPopupMode(QToolButton::InstantPopup);
    buttonAbout = commandButton(centralWidget, "buttonAbout", ":/Resources/Information.png");
    for (QToolButton* button :
         {buttonNew, buttonSave, buttonOpen, buttonExport, buttonWriteDallas, buttonReadDallas,
          btnDownlad, buttonArchive, btnSettings, btnLanguage, buttonAbout})
        horizontalLayout->addWidget(button);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding));

    label = new QLabel(centralWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(40, 40);
    label->setPixmap(QPixmap(QStringLiteral(":/Resources/Flash Disk.png")));
    label->setScaledContents(true);
    horizontalLayout->addWidget(label);
    comboBox = new QComboBox(centralWidget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedSize(150, 23);
    horizontalLayout->addWidget(comboBox);
    buttonRefresh = new QToolButton(centralWidget);
    buttonRefresh->setObjectName(QStringLiteral("buttonRefresh"));
    buttonRefresh->setIcon(QIcon(QStringLiteral(":/Resources/Refresh.png")));
    buttonRefresh->setIconSize(QSize(25, 25));
    horizontalLayout->addWidget(buttonRefresh);
    verticalLayout->addLayout(horizontalLayout);

    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));

    // Events tab.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    gridLayout = new QGridLayout(tab);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout->setSpacing(6);

    auto* pcDateRow = new QHBoxLayout();
    labelDlDate2Caption = namedLabel(tab, QStringLiteral("labelDlDate2Caption"));
    labelDlDate2 = namedLabel(tab, QStringLiteral("labelDlDate2"));
    pcDateRow->addWidget(labelDlDate2Caption);
    pcDateRow->addWidget(labelDlDate2);
    pcDateRow->addStretch();
    gridLayout->addLayout(pcDateRow, 0, 0);

    auto* keypadDateRow = new QHBoxLayout();
    labelDlDateCaption = namedLabel(tab, QStringLiteral("labelDlDateCaption"));
    labelDlDate = namedLabel(tab, QStringLiteral("labelDlDate"));
    keypadDateRow->addWidget(labelDlDateCaption);
    keypadDateRow->addWidget(labelDlDate);
    keypadDateRow->addStretch();
    gridLayout->addLayout(keypadDateRow, 2, 0);
    gridLayout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);

    // The daylight-saving panel.
    groupBox_3 = new QGroupBox(tab);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    auto* dstGrid = new QGridLayout(groupBox_3);
    dstGrid->setObjectName(QStringLiteral("gridLayoutDst"));
    labelFrom = namedLabel(groupBox_3, QStringLiteral("labelFrom"));
    labelTo = namedLabel(groupBox_3, QStringLiteral("labelTo"));
    labelHours = namedLabel(groupBox_3, QStringLiteral("labelHours"));
    comboBoxFrom = dstList(groupBox_3, "comboBoxFrom");
    comboBoxFromDay = dstList(groupBox_3, "comboBoxFromDay");
    comboBoxFromMonth = dstList(groupBox_3, "comboBoxFromMonth");
    comboBoxTo = dstList(groupBox_3, "comboBoxTo");
    comboBoxToDay = dstList(groupBox_3, "comboBoxToDay");
    comboBoxToMonth = dstList(groupBox_3, "comboBoxToMonth");
    comboBoxAddSub = dstList(groupBox_3, "comboBoxAddSub");
    comboBoxHours = dstList(groupBox_3, "comboBoxHours");
    // Amounts in hours, with a decimal comma in every language.
    comboBoxHours->addItems(dstHoursTexts());
    pushButton = new QPushButton(groupBox_3);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    dstGrid->addWidget(labelFrom, 0, 0);
    dstGrid->addWidget(comboBoxFrom, 0, 1);
    dstGrid->addWidget(comboBoxFromDay, 0, 2);
    dstGrid->addWidget(comboBoxFromMonth, 0, 3);
    dstGrid->addWidget(labelTo, 1, 0);
    dstGrid->addWidget(comboBoxTo, 1, 1);
    dstGrid->addWidget(comboBoxToDay, 1, 2);
    dstGrid->addWidget(comboBoxToMonth, 1, 3);
    dstGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed), 1, 4);
    dstGrid->addWidget(comboBoxAddSub, 1, 5);
    dstGrid->addWidget(comboBoxHours, 1, 6);
    dstGrid->addWidget(labelHours, 1, 7);
    dstGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding), 1, 8);
    dstGrid->addWidget(pushButton, 1, 9);
    gridLayout->addWidget(groupBox_3, 4, 0);

    // The filter bar's container; the bar itself is laid into `widget`.
    groupBox_4 = new QGroupBox(tab);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    auto* filtersLayout = new QVBoxLayout(groupBox_4);
    filtersLayout->setObjectName(QStringLiteral("verticalLayoutFilters"));
    widget = new QWidget(groupBox_4);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(30);
    filtersLayout->addWidget(widget);
    gridLayout->addWidget(groupBox_4, 5, 0);

    tableWidget = new QTableWidget(tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    setUpTableView(tableWidget);
    gridLayout->addWidget(tableWidget, 6, 0);
    tabWidget->addTab(tab, QString());

    // Configuration tab.
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* configurationTabLayout = new QVBoxLayout(tab_2);
    configurationTabLayout->setObjectName(QStringLiteral("verticalLayoutConfiguration"));
    groupBox = new QGroupBox(tab_2);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* informationGrid = new QGridLayout(groupBox);
    informationGrid->setObjectName(QStringLiteral("gridLayoutInformations"));
    const PanelLabel* panel = informationPanelLabels().data();
    addPairs(informationGrid, groupBox, panel, informationLabelCount, 0, informationCaptions,
             informationValues);
    informationGrid->setColumnStretch(1, 1);
    configurationTabLayout->addWidget(groupBox);

    groupBox_2 = new QGroupBox(tab_2);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto* configurationGrid = new QGridLayout(groupBox_2);
    configurationGrid->setObjectName(QStringLiteral("gridLayoutConfiguration"));
    const PanelLabel* configuration = panel + informationLabelCount;
    addPairs(configurationGrid, groupBox_2, configuration, configurationLeftCount, 0,
             configurationCaptions, configurationValues);
    addPairs(configurationGrid, groupBox_2, configuration + configurationLeftCount,
             configurationLabelCount - configurationLeftCount, 2, configurationCaptions,
             configurationValues);
    configurationGrid->setColumnStretch(1, 1);
    configurationGrid->setColumnStretch(3, 1);
    configurationGrid->setHorizontalSpacing(20);
    configurationTabLayout->addWidget(groupBox_2);
    configurationTabLayout->addStretch();
    tabWidget->addTab(tab_2, QString());

    // Users tab.
    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    auto* usersLayout = new QVBoxLayout(tab_3);
    usersLayout->setObjectName(QStringLiteral("verticalLayoutUsers"));
    tableWidget_2 = new QTableWidget(tab_3);
    tableWidget_2->setObjectName(QStringLiteral("tableWidget_2"));
    setUpTableView(tableWidget_2);
    usersLayout->addWidget(tableWidget_2);
    tabWidget->addTab(tab_3, QString());

    verticalLayout->addWidget(tabWidget);
    mainWindow->setCentralWidget(centralWidget);

    retranslateUi(mainWindow);
    tabWidget->setCurrentIndex(0);
}

void MainWindow::retranslateUi(QMainWindow* mainWindow)
{
    // The program title stays the same in every language.
    mainWindow->setWindowTitle(MessageBox::programTitle());
    buttonNew->setText(QCoreApplication::translate("MainWindow", "&New"));
    buttonSave->setText(QCoreApplication::translate("MainWindow", "&Save..."));
    buttonOpen->setText(QCoreApplication::translate("MainWindow", "&Open..."));
    buttonExport->setText(QCoreApplication::translate("MainWindow", "&Export Audit"));
    buttonWriteDallas->setText(
        QCoreApplication::translate("MainWindow", "&Create Dallas\naudit key"));
    buttonReadDallas->setText(QCoreApplication::translate("MainWindow", "&Read Dallas\naudit key"));
    btnDownlad->setText(QCoreApplication::translate("MainWindow", "&Download"));
    buttonArchive->setText(QCoreApplication::translate("MainWindow", "Arc&hive"));
    btnSettings->setText(QCoreApplication::translate("MainWindow", "Se&ttings"));
    btnLanguage->setText(QCoreApplication::translate("MainWindow", "&Language"));
    buttonAbout->setText(QCoreApplication::translate("MainWindow", "&About"));

    tabWidget->setTabText(tabWidget->indexOf(tab),
                          QCoreApplication::translate("MainWindow", "Events"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2),
                          QCoreApplication::translate("MainWindow", "Configuration"));
    tabWidget->setTabText(tabWidget->indexOf(tab_3),
                          QCoreApplication::translate("MainWindow", "Users"));

    labelDlDate2Caption->setText(
        QCoreApplication::translate("MainWindow", "PC date/time at audit download:"));
    labelDlDateCaption->setText(
        QCoreApplication::translate("MainWindow", "Keypad date/time at audit download:"));

    groupBox_3->setTitle(QCoreApplication::translate("MainWindow", "Daylight saving time"));
    labelFrom->setText(QCoreApplication::translate("MainWindow", "From"));
    labelTo->setText(QCoreApplication::translate("MainWindow", "To"));
    labelHours->setText(QCoreApplication::translate("MainWindow", "Hours"));
    pushButton->setText(QCoreApplication::translate("MainWindow", "Set"));
    // Refilling a list selects its first entry again; the Hours list is not translated and
    // keeps its selection.
    const QStringList weeks = dstOccurrenceTexts();
    const QStringList weekdays = dstWeekdayTexts();
    const QStringList months = dstMonthTexts();
    for (QComboBox* combo : {comboBoxFrom, comboBoxTo}) {
        combo->clear();
        combo->addItems(weeks);
    }
    for (QComboBox* combo : {comboBoxFromDay, comboBoxToDay}) {
        combo->clear();
        combo->addItems(weekdays);
    }
    for (QComboBox* combo : {comboBoxFromMonth, comboBoxToMonth}) {
        combo->clear();
        combo->addItems(months);
    }
    comboBoxAddSub->clear();
    comboBoxAddSub->addItems(dstDirectionTexts());

    groupBox_4->setTitle(QCoreApplication::translate("MainWindow", "Filters"));

    groupBox->setTitle(QCoreApplication::translate("MainWindow", "Informations"));
    const auto& labels = informationPanelLabels();
    for (int i = 0; i < informationCaptions.size(); ++i)
        informationCaptions[i]->setText(panelCaption(labels[std::size_t(i)]));
    groupBox_2->setTitle(QCoreApplication::translate("MainWindow", "Configuration"));
    for (int i = 0; i < configurationCaptions.size(); ++i)
        configurationCaptions[i]->setText(
            panelCaption(labels[std::size_t(informationLabelCount + i)]));
}

} // namespace Ui
