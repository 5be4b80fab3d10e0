/*
 * Builds the main window's widgets in code and gives them their texts. setupUi lays out a wrapping
 * command row of tool buttons with the interface picker, then three tabs: events (download dates,
 * daylight-saving panel, filter container, events table), configuration (caption/value label grids
 * in a scroll area) and users (a second table). The anonymous-namespace helpers give every command
 * button, list, label and table the same settings. setupUi ends by calling retranslateUi, which
 * sets every text and refills the translated lists; it reads the caption vectors and widgets that
 * setupUi made, so it must only run after setupUi.
 */
#include "app/MainWindowForm.h"

#include "app/WindowFit.h"
#include "audit/DstCorrection.h"
#include "audit/LockInfoDecoding.h"
#include "gui/MessageBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/SearchBar.h"
#include "widgets/TableCopy.h"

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
#include <QScrollArea>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is what the slots' on_<name>_clicked names match. The fixed size policy keeps
// the flow layout from stretching a button to fill a row.
QToolButton* commandButton(QWidget* parent, const char* objectName, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    // At least 75 wide, wider where a language's words need it.
    button->setMinimumWidth(75);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setIcon(QIcon(QString::fromUtf8(icon)));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Two short lines must fit under the icon of a 75-pixel button with the usual Linux fonts.
    QFont font = button->font();
    // Only shrinks: a 9-point default becomes 7.5, while a 7-point font is left as it is.
    if (font.pointSizeF() > 7.5)
        font.setPointSizeF(7.5);
    button->setFont(font);
    return button;
}

// An empty list with its object name; the daylight-saving texts are added later, the Hours list in
// setupUi and the others in retranslateUi.
QComboBox* dstList(QWidget* parent, const char* objectName)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    return combo;
}

// An empty label; captions get their text in retranslateUi, value labels when an audit is shown.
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
    // Row i holds pairs[i], with the caption in column and the value in column + 1; e.g.
    // objectName "labelTD" yields a value label "labelTD" and a caption "labelTDCaption". Both
    // vectors are appended to, never cleared, so their order is the panel order; a count of zero
    // adds nothing.
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(pairs[i].objectName);
        QLabel* caption = namedLabel(parent, name + QStringLiteral("Caption"));
        QLabel* value = namedLabel(parent, name);
        // Values can be selected and copied with the mouse but not edited.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, i, column);
        grid->addWidget(value, i, column + 1);
        captions << caption;
        values << value;
    }
}

// Tables are read-only, select whole rows with Shift/Ctrl multi-selection, and hide the row-number
// column.
void setUpTableView(QTableWidget* table)
{
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    // Rows as high as the text needs, not the style's roomy default.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height() + 2);
    // One pixel taller than the minimum: with a font height of 16, rows may shrink to 18 and start
    // at 19.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 3);
    table->horizontalHeader()->setHighlightSections(false);
    // The copy helper is built on the table and not kept in any field.
    new TableCopy(table);
}

} // namespace

namespace Ui {

// Creation order matters only in that each widget's parent must exist first; the layouts' nesting
// sets what appears where.
void MainWindow::setupUi(QMainWindow* mainWindow)
{
    mainWindow->setObjectName(QStringLiteral("MainWindow"));
    // No larger than the screen; the layouts give the least size it can take.
    mainWindow->resize(WindowFit::onPrimaryScreen());
    mainWindow->setWindowIcon(QIcon(QStringLiteral(":/Resources/LogoQuellmark.ico")));

    centralWidget = new QWidget(mainWindow);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // No bottom margin, so the tabs reach the window's lower edge.
    verticalLayout->setContentsMargins(6, 6, 6, 0);
    verticalLayout->setSpacing(4);

    // The command row; on a narrow window the interface list goes to a line of its own.
    auto* commandRow = new FlowLayout();
    commandRow->setObjectName(QStringLiteral("flowLayoutCommands"));
    commandRow->setSpacing(3);
    // The interface group is added after all the buttons, so it is the last item this setting
    // refers to.
    commandRow->setLastItemRight(true);
    // Picture, list and refresh button sit in one widget so the flow layout moves them as a single
    // unit.
    auto* interfaceGroup = new QWidget(centralWidget);
    interfaceGroup->setObjectName(QStringLiteral("interfaceGroup"));
    horizontalLayout = new QHBoxLayout(interfaceGroup);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->setSpacing(3);
    // Buttons are parented to the central widget; the flow layout only places them.
    buttonNew = commandButton(centralWidget, "buttonNew", ":/Resources/new_page-128.png");
    buttonSave = commandButton(centralWidget, "buttonSave", ":/Resources/Save.png");
    buttonOpen = commandButton(centralWidget, "buttonOpen", ":/Resources/Open.png");
    buttonExport = commandButton(centralWidget, "buttonExport", ":/Resources/if_export_32403.png");
    // A press opens the menu at once, with no separate arrow; Archive below uses MenuButtonPopup,
    // where the body and the arrow act apart.
    buttonExport->setPopupMode(QToolButton::InstantPopup);
    buttonWriteDallas =
        commandButton(centralWidget, "buttonWriteDallas", ":/Resources/build-256.png");
    buttonReadDallas = commandButton(centralWidget, "buttonReadDallas", ":/Resources/down-256.png");
    btnDownlad = commandButton(centralWidget, "btnDownlad", ":/Resources/down-red.png");
    btnDownlad->setPopupMode(QToolButton::InstantPopup);
    buttonArchive = commandButton(centralWidget, "buttonArchive", ":/Resources/Archive.png");
    buttonArchive->setPopupMode(QToolButton::MenuButtonPopup);
    btnSettings = commandButton(centralWidget, "btnSettings", ":/Resources/Settings.png");
    btnLanguage =
        commandButton(centralWidget, "btnLanguage", ":/Resources/Select-language-256.png");
    btnLanguage->setPopupMode(QToolButton::InstantPopup);
    buttonAbout = commandButton(centralWidget, "buttonAbout", ":/Resources/Information.png");
    // The order of this list is the left-to-right order of the row.
    for (QToolButton* button :
         {buttonNew, buttonSave, buttonOpen, buttonExport, buttonWriteDallas, buttonReadDallas,
          btnDownlad, buttonArchive, btnSettings, btnLanguage, buttonAbout})
        commandRow->addWidget(button);

    label = new QLabel(interfaceGroup);
    label->setObjectName(QStringLiteral("label"));
    // The picture is scaled into a fixed 32 by 32 square whatever the pixmap's size.
    label->setFixedSize(32, 32);
    label->setPixmap(QPixmap(QStringLiteral(":/Resources/Flash Disk.png")));
    label->setScaledContents(true);
    horizontalLayout->addWidget(label);
    comboBox = new QComboBox(interfaceGroup);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // A fixed width keeps the row from reflowing as interface names of different lengths are
    // listed.
    comboBox->setFixedWidth(124);
    horizontalLayout->addWidget(comboBox);
    buttonRefresh = new QToolButton(interfaceGroup);
    buttonRefresh->setObjectName(QStringLiteral("buttonRefresh"));
    buttonRefresh->setIcon(QIcon(QStringLiteral(":/Resources/Refresh.png")));
    // Smaller than the command icons, so it fits the height of the combo box beside it.
    buttonRefresh->setIconSize(QSize(25, 25));
    horizontalLayout->addWidget(buttonRefresh);
    commandRow->addWidget(interfaceGroup);
    verticalLayout->addLayout(commandRow);

    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Tabs scroll rather than cut their names.
    tabWidget->setUsesScrollButtons(true);
    tabWidget->setElideMode(Qt::ElideNone);
    // Document mode drops the frame around the tab pages.
    tabWidget->setDocumentMode(true);

    // Events tab.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    gridLayout = new QGridLayout(tab);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(6, 6, 6, 6);
    gridLayout->setSpacing(4);

    // The download dates and the daylight-saving panel share a row, which wraps on a narrow
    // window.
    auto* topRow = new FlowLayout();
    topRow->setObjectName(QStringLiteral("flowLayoutTop"));
    // Captions in column 0, dates in column 1; the PC date is row 0 and the keypad date row 1.
    auto* dates = new QWidget(tab);
    dates->setObjectName(QStringLiteral("downloadDates"));
    auto* datesGrid = new QGridLayout(dates);
    datesGrid->setContentsMargins(0, 0, 0, 0);
    labelDlDate2Caption = namedLabel(dates, QStringLiteral("labelDlDate2Caption"));
    labelDlDate2 = namedLabel(dates, QStringLiteral("labelDlDate2"));
    labelDlDateCaption = namedLabel(dates, QStringLiteral("labelDlDateCaption"));
    labelDlDate = namedLabel(dates, QStringLiteral("labelDlDate"));
    // Room for a date before one is shown, so the row does not reflow on the first audit.
    for (QLabel* value : {labelDlDate2, labelDlDate})
        value->setMinimumWidth(
            value->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00.00.00 PM")));
    datesGrid->addWidget(labelDlDate2Caption, 0, 0);
    datesGrid->addWidget(labelDlDate2, 0, 1);
    datesGrid->addWidget(labelDlDateCaption, 1, 0);
    datesGrid->addWidget(labelDlDate, 1, 1);
    topRow->addWidget(dates);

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
    // Row 0 is the start rule (occurrence, weekday, month); row 1 the end rule, then the
    // direction, the amount, its unit and the Set button.
    dstGrid->addWidget(labelFrom, 0, 0);
    dstGrid->addWidget(comboBoxFrom, 0, 1);
    dstGrid->addWidget(comboBoxFromDay, 0, 2);
    dstGrid->addWidget(comboBoxFromMonth, 0, 3);
    dstGrid->addWidget(labelTo, 1, 0);
    dstGrid->addWidget(comboBoxTo, 1, 1);
    dstGrid->addWidget(comboBoxToDay, 1, 2);
    dstGrid->addWidget(comboBoxToMonth, 1, 3);
    // Fixed 12-pixel gaps separate the end rule from the amount, and the amount from Set.
    dstGrid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed), 1, 4);
    dstGrid->addWidget(comboBoxAddSub, 1, 5);
    dstGrid->addWidget(comboBoxHours, 1, 6);
    dstGrid->addWidget(labelHours, 1, 7);
    dstGrid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed), 1, 8);
    dstGrid->addWidget(pushButton, 1, 9);
    dstGrid->setContentsMargins(6, 2, 6, 4);
    dstGrid->setVerticalSpacing(2);
    topRow->addWidget(groupBox_3);
    // The grid's three rows, top to bottom: dates and daylight-saving panel, filters, events
    // table.
    gridLayout->addLayout(topRow, 0, 0);

    // The filter bar's container; the bar itself is laid into `widget`.
    groupBox_4 = new QGroupBox(tab);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    auto* filtersLayout = new QVBoxLayout(groupBox_4);
    filtersLayout->setObjectName(QStringLiteral("verticalLayoutFilters"));
    filtersLayout->setContentsMargins(6, 0, 6, 4);
    filtersLayout->setSpacing(2);
    // A minimum height keeps room for the filter bar before it is laid into this widget.
    widget = new QWidget(groupBox_4);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(26);
    filtersLayout->addWidget(widget);
    // Sits under the filter bar inside the same container.
    searchBar = new SearchBar(groupBox_4);
    filtersLayout->addWidget(searchBar);
    gridLayout->addWidget(groupBox_4, 1, 0);

    tableWidget = new QTableWidget(tab);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    setUpTableView(tableWidget);
    gridLayout->addWidget(tableWidget, 2, 0);
    // Only the table's row stretches, so extra height goes to the events and the rows above keep
    // their natural size.
    gridLayout->setRowStretch(2, 1);
    // Tab titles start empty; retranslateUi names them.
    tabWidget->addTab(tab, QString());

    // Configuration tab.
    // The panels scroll on a small window rather than widen it.
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* configurationScroll = new QVBoxLayout(tab_2);
    configurationScroll->setContentsMargins(0, 0, 0, 0);
    auto* scrollArea = new QScrollArea(tab_2);
    scrollArea->setObjectName(QStringLiteral("configurationScroll"));
    // Resizable, so the panels take the scroll area's width and only scroll vertically when the
    // window is too short.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    configurationScroll->addWidget(scrollArea);
    auto* panels = new QWidget(scrollArea);
    panels->setObjectName(QStringLiteral("configurationPanels"));
    scrollArea->setWidget(panels);
    auto* configurationTabLayout = new QVBoxLayout(panels);
    configurationTabLayout->setObjectName(QStringLiteral("verticalLayoutConfiguration"));
    groupBox = new QGroupBox(panels);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* informationGrid = new QGridLayout(groupBox);
    informationGrid->setObjectName(QStringLiteral("gridLayoutInformations"));
    // One array serves both panels: its first informationLabelCount entries are the information
    // panel, the rest the configuration panel.
    const PanelLabel* panel = informationPanelLabels().data();
    addPairs(informationGrid, groupBox, panel, informationLabelCount, 0, informationCaptions,
             informationValues);
    informationGrid->setColumnStretch(1, 1);
    configurationTabLayout->addWidget(groupBox);

    groupBox_2 = new QGroupBox(panels);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto* configurationGrid = new QGridLayout(groupBox_2);
    configurationGrid->setObjectName(QStringLiteral("gridLayoutConfiguration"));
    const PanelLabel* configuration = panel + informationLabelCount;
    // The configuration entries split into a left half and a right half. With, say,
    // configurationLabelCount 12 and configurationLeftCount 6, entries 0-5 fill columns 0-1 and
    // entries 6-11 fill columns 2-3, both on rows 0-5. configurationCaptions still ends up in
    // array order, as retranslateUi expects.
    addPairs(configurationGrid, groupBox_2, configuration, configurationLeftCount, 0,
             configurationCaptions, configurationValues);
    addPairs(configurationGrid, groupBox_2, configuration + configurationLeftCount,
             configurationLabelCount - configurationLeftCount, 2, configurationCaptions,
             configurationValues);
    // Only the value columns stretch, so captions keep their text width and values take the rest.
    configurationGrid->setColumnStretch(1, 1);
    configurationGrid->setColumnStretch(3, 1);
    configurationGrid->setHorizontalSpacing(20);
    configurationTabLayout->addWidget(groupBox_2);
    // The stretch keeps both panels at the top of a tall window.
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

    // Texts are set once the widgets exist; the events tab is shown first.
    retranslateUi(mainWindow);
    tabWidget->setCurrentIndex(0);
}

// Every text goes through context "MainWindow", so a loaded translator for that context changes
// them all on the next call.
void MainWindow::retranslateUi(QMainWindow* mainWindow)
{
    // The program title stays the same in every language.
    mainWindow->setWindowTitle(MessageBox::programTitle());
    // '&' marks the Alt shortcut letter; "\n" in the Dallas texts gives the two lines that the
    // 7.5-point font cap leaves room for.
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

    // Looking the tab up by page rather than by position keeps each title on its page if the tab
    // order changes.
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
    // Refilled like the lists above, so the direction goes back to its first entry.
    comboBoxAddSub->clear();
    comboBoxAddSub->addItems(dstDirectionTexts());

    groupBox_4->setTitle(QCoreApplication::translate("MainWindow", "Filters"));

    groupBox->setTitle(QCoreApplication::translate("MainWindow", "Informations"));
    const auto& labels = informationPanelLabels();
    // Caption i of the information panel is labels[i], the same entry addPairs used for it.
    for (int i = 0; i < informationCaptions.size(); ++i)
        informationCaptions[i]->setText(panelCaption(labels[std::size_t(i)]));
    groupBox_2->setTitle(QCoreApplication::translate("MainWindow", "Configuration"));
    // Configuration captions start after the information entries, e.g. caption 0 takes
    // labels[informationLabelCount]; this holds because setupUi appended the left half before the
    // right.
    for (int i = 0; i < configurationCaptions.size(); ++i)
        configurationCaptions[i]->setText(
            panelCaption(labels[std::size_t(informationLabelCount + i)]));
}

} // namespace Ui
