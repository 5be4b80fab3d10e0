/*
 * Edits one lock's user names and business hours, read from and written to the archive through a
 * shared ArchiveSession by ArchiveWait, which shows a wait message and allows Cancel. setLock()
 * reads a lock's names and hours. showLock() puts them in the table and boxes, and updateEnabled()
 * opens the controls only once a lock has been read. collect() turns the table back into
 * UserNames, checked by UserNamesCsv, and the boxes into LockHours, for both save() and CSV
 * export. A free helper adds a Name column and stand-out marks to a table of history rows, and a
 * dialog wraps the tab with a session of its own.
 */
#include "history/UserNamesTab.h"

#include "audit/AlarmTexts.h"
#include "audit/UserNamesCsv.h"
#include "export/ReportData.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "history/ArchiveWait.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString csvFilter = QStringLiteral("CSV (*.csv)");

// A cell never typed into has no item, for example in a row just added, and reads as empty.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Minutes since midnight: 570 gives 09:30.
QTime timeOf(int minute)
{
    return QTime(minute / 60, minute % 60);
}

// Seconds are dropped, so the time edits' HH:mm is all that is kept.
int minuteOf(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

} // namespace

// Starts with empty names and hours and with everything disabled until a lock has been read.
UserNamesTab::UserNamesTab(std::shared_ptr<ArchiveSession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session))
{
    setObjectName(QStringLiteral("userNamesTab"));
    buildUi();
    retranslate();
    showNames(UserNames());
    showHours(Archive::LockHours());
    updateEnabled();
}

void UserNamesTab::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("userNamesTitle"));
    layout->addWidget(m_title);

    // The user number, name and note columns. The first is wide enough for seven digits.
    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("userNamesTable"));
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, m_table->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    m_table->setColumnWidth(1, m_table->fontMetrics().averageCharWidth() * 30);
    layout->addWidget(m_table, 1);

    auto* rowButtons = new QHBoxLayout;
    // Each button is added to the row in the order made, so the stretch below pushes Save to the
    // right end.
    const auto button = [this, rowButtons](const char* name) {
        auto* made = new QPushButton(this);
        made->setObjectName(QString::fromLatin1(name));
        rowButtons->addWidget(made);
        return made;
    };
    m_add = button("addUserButton");
    m_remove = button("removeUserButton");
    m_import = button("importNamesButton");
    m_export = button("exportNamesButton");
    rowButtons->addStretch(1);
    m_save = button("saveNamesButton");
    layout->addLayout(rowButtons);
    connect(m_add, &QPushButton::clicked, this, &UserNamesTab::addRow);
    connect(m_remove, &QPushButton::clicked, this, &UserNamesTab::removeRows);
    connect(m_import, &QPushButton::clicked, this, &UserNamesTab::importCsv);
    connect(m_export, &QPushButton::clicked, this, &UserNamesTab::exportCsv);
    connect(m_save, &QPushButton::clicked, this, &UserNamesTab::save);

    // Business hours of this lock, beside the names.
    m_ownHours = new QCheckBox(this);
    m_ownHours->setObjectName(QStringLiteral("ownHoursBox"));
    layout->addWidget(m_ownHours);
    auto* hoursRow = new QHBoxLayout;
    m_hoursEnabled = new QCheckBox(this);
    m_hoursEnabled->setObjectName(QStringLiteral("hoursEnabledBox"));
    hoursRow->addWidget(m_hoursEnabled);
    // Qt's day numbers run from 1 for Monday, so box 0, and bit 0 of the weekdays, is Monday.
    const QLocale locale;
    for (int day = 0; day < 7; ++day) {
        m_days[std::size_t(day)] =
            new QCheckBox(locale.dayName(day + 1, QLocale::ShortFormat), this);
        m_days[std::size_t(day)]->setObjectName(QStringLiteral("dayBox%1").arg(day));
        hoursRow->addWidget(m_days[std::size_t(day)]);
    }
    m_fromLabel = new QLabel(this);
    m_toLabel = new QLabel(this);
    m_from = new QTimeEdit(this);
    m_from->setObjectName(QStringLiteral("hoursFrom"));
    m_to = new QTimeEdit(this);
    m_to->setObjectName(QStringLiteral("hoursTo"));
    for (QTimeEdit* edit : {m_from, m_to})
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    hoursRow->addWidget(m_fromLabel);
    hoursRow->addWidget(m_from);
    hoursRow->addWidget(m_toLabel);
    hoursRow->addWidget(m_to);
    hoursRow->addStretch(1);
    layout->addLayout(hoursRow);
    // The nested boxes follow these two checks through updateEnabled().
    connect(m_ownHours, &QCheckBox::toggled, this, &UserNamesTab::updateEnabled);
    connect(m_hoursEnabled, &QCheckBox::toggled, this, &UserNamesTab::updateEnabled);
}

void UserNamesTab::retranslate()
{
    m_table->setHorizontalHeaderLabels({tr("User"), tr("Name"), tr("Note")});
    m_add->setText(tr("Add"));
    m_remove->setText(tr("Remove"));
    m_import->setText(tr("Import CSV..."));
    m_export->setText(tr("Export CSV..."));
    m_save->setText(tr("Save"));
    m_ownHours->setText(tr("Own business hours (else the default of the settings)"));
    m_hoursEnabled->setText(tr("Mark openings outside:"));
    m_fromLabel->setText(tr("from"));
    m_toLabel->setText(tr("to"));
    // Made from m_serial, so this runs again whenever the lock changes.
    m_title->setText(m_serial.isEmpty() ? tr("No lock chosen.")
                                        : tr("User names of lock %1").arg(m_serial));
}

void UserNamesTab::updateEnabled()
{
    // Each level needs the one before it. The table and buttons need a read lock, the hours check
    // needs "own", and the days and times need both checks. For example, with own checked and the
    // hours check clear, only m_hoursEnabled is on.
    const bool usable = m_read && !m_serial.isEmpty();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_table, m_add, m_remove, m_import,
                                                           m_export, m_save, m_ownHours})
        widget->setEnabled(usable);
    const bool own = usable && m_ownHours->isChecked();
    m_hoursEnabled->setEnabled(own);
    const bool times = own && m_hoursEnabled->isChecked();
    for (QCheckBox* day : m_days)
        day->setEnabled(times);
    m_from->setEnabled(times);
    m_to->setEnabled(times);
}

bool UserNamesTab::setLock(const QString& serial)
{
    // No lock: clears the tab without touching the archive.
    if (serial.isEmpty()) {
        showLock(QString(), UserNames(), Archive::LockHours());
        return true;
    }
    // The lambda holds the shared pointers by value, so what it fills lives as long as either side
    // needs it.
    auto names = std::make_shared<UserNames>();
    auto hours = std::make_shared<Archive::LockHours>();
    const ArchiveOutcome outcome = ArchiveWait::run(
        this, m_session, tr("Reading the archive..."), [names, hours, serial](Archive& a) {
            // If the names cannot be read, the hours are not asked for.
            return a.userNames(serial, *names) && a.lockHours(serial, *hours);
        });
    // The tab is cleared with m_read false, then m_serial is set to the asked-for lock. save()
    // still refuses and the controls stay off. Nothing is said when cancelled.
    if (!outcome.succeeded) {
        showLock(QString(), UserNames(), Archive::LockHours());
        m_serial = serial;
        if (!outcome.cancelled)
            MessageBox::critical(this, outcome.errorString);
        return false;
    }
    showLock(serial, *names, *hours);
    return true;
}

void UserNamesTab::showLock(const QString& serial, const UserNames& names,
                            const Archive::LockHours& hours)
{
    // m_read is true only with a serial number. The title and enabling are redone after the values
    // are in.
    m_serial = serial;
    m_read = !serial.isEmpty();
    m_names = names;
    m_hours = hours;
    showNames(m_names);
    showHours(m_hours);
    retranslate();
    updateEnabled();
}

void UserNamesTab::showNames(const UserNames& names)
{
    // Going to 0 first drops the old items before the new rows are filled.
    m_table->setRowCount(0);
    m_table->setRowCount(names.size());
    int row = 0;
    for (auto it = names.all().cbegin(); it != names.all().cend(); ++it, ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(QString::number(it.key())));
        m_table->setItem(row, 1, new QTableWidgetItem(it->name));
        m_table->setItem(row, 2, new QTableWidgetItem(it->note));
    }
}

void UserNamesTab::showHours(const Archive::LockHours& hours)
{
    m_ownHours->setChecked(hours.own);
    m_hoursEnabled->setChecked(hours.hours.enabled);
    for (int day = 0; day < 7; ++day)
        m_days[std::size_t(day)]->setChecked((hours.hours.weekdays >> day) & 1);
    m_from->setTime(timeOf(hours.hours.startMinute));
    m_to->setTime(timeOf(hours.hours.endMinute));
}

bool UserNamesTab::collect(UserNames& names, Archive::LockHours& hours)
{
    QVector<QStringList> rows;
    for (int row = 0; row < m_table->rowCount(); ++row)
        rows.append(
            {cellText(m_table, row, 0), cellText(m_table, row, 1), cellText(m_table, row, 2)});
    UserNamesCsv check;
    if (!check.readRows(rows, names)) {
        MessageBox::warning(this, tr("The user names were not saved."), check.errorString());
        return false;
    }
    hours.own = m_ownHours->isChecked();
    hours.hours.enabled = m_hoursEnabled->isChecked();
    quint8 weekdays = 0;
    for (int day = 0; day < 7; ++day) {
        if (m_days[std::size_t(day)]->isChecked())
            weekdays |= quint8(1 << day);
    }
    hours.hours.weekdays = weekdays;
    hours.hours.startMinute = minuteOf(m_from->time());
    hours.hours.endMinute = minuteOf(m_to->time());
    return true;
}

bool UserNamesTab::save()
{
    // Nothing is written unless a lock was read whole.
    if (!m_read || m_serial.isEmpty())
        return false;
    auto names = std::make_shared<UserNames>();
    auto hours = std::make_shared<Archive::LockHours>();
    if (!collect(*names, *hours))
        return false;
    // Copied so the lambda has its own serial number while it runs on ArchiveWait's side.
    const QString serial = m_serial;
    const ArchiveOutcome outcome = ArchiveWait::run(
        this, m_session, tr("Saving the user names..."), [names, hours, serial](Archive& archive) {
            return archive.setUserNames(serial, *names) && archive.setLockHours(serial, *hours);
        });
    if (!outcome.succeeded) {
        if (!outcome.cancelled)
            MessageBox::warning(this, tr("The user names were not saved."), outcome.errorString);
        return false;
    }
    // The tab's copies change only after the archive took both, and the table is shown again from
    // what was saved.
    m_names = *names;
    m_hours = *hours;
    showNames(m_names);
    emit saved();
    return true;
}

void UserNamesTab::addRow()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // The new row has no items until one is typed.
    m_table->setCurrentCell(row, 0);
    m_table->editItem(m_table->item(row, 0));
}

void UserNamesTab::removeRows()
{
    QList<int> rows;
    for (const QTableWidgetSelectionRange& range : m_table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.append(row);
    }
    // Highest first, so removing a row does not move the ones still to go. For example, rows 5
    // then 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows)
        m_table->removeRow(row);
}

void UserNamesTab::importCsv()
{
    const QString path = FileDialog::getOpenFileName(this, tr("Import user names"),
                                                     FileDialog::lastFolder(), csvFilter);
    if (path.isEmpty())
        return;
    UserNamesCsv csv;
    UserNames names;
    if (!csv.load(path, names)) {
        MessageBox::warning(this, tr("The file was not imported."), csv.errorString());
        return;
    }
    // Replaces the table only. The hours stay as they are and nothing reaches the archive until
    // Save.
    showNames(names);
}

void UserNamesTab::exportCsv()
{
    UserNames names;
    Archive::LockHours hours;
    // Checked as for saving first, so a table that would not save is not exported. The file is
    // offered as the serial number plus "-users.csv" in the last folder.
    if (!collect(names, hours))
        return;
    const QString path = FileDialog::getSaveFileName(
        this, tr("Export user names"),
        QDir(FileDialog::lastFolder()).filePath(m_serial + QStringLiteral("-users.csv")),
        csvFilter);
    if (path.isEmpty())
        return;
    UserNamesCsv csv;
    if (!csv.save(path, names))
        MessageBox::warning(this, tr("The file was not written."), csv.errorString());
}

// Sets the column count to the event columns plus one for names. With no names, a Name column left
// from before is dropped. Rows stop at the shorter of the two lists, and gaps get neither a name
// nor a mark.
void showNamesAndMarks(QTableWidget* table, const QVector<HistoryRow>& rows, const UserNames& names,
                       const BusinessHours& hours)
{
    const int base = ReportData::eventColumnCount;
    table->setColumnCount(names.isEmpty() ? base : base + 1);
    if (!names.isEmpty())
        table->setHorizontalHeaderItem(base, new QTableWidgetItem(ExportTexts::nameColumnTitle()));
    for (int row = 0; row < rows.size() && row < table->rowCount(); ++row) {
        const HistoryRow& entry = rows.at(row);
        if (entry.gap)
            continue;
        if (!names.isEmpty())
            table->setItem(row, base,
                           new QTableWidgetItem(names.nameOfEvent(entry.code, entry.user)));
        EventMarks::markRow(table, row, standOutText(entry.code, entry.time, hours),
                            FilterBar::EventColumn);
    }
}

// The dialog's tab opens a session of its own on the given location.
UserNamesDialog::UserNamesDialog(const QString& location, QWidget* parent)
    : QDialog(parent), m_tab(new UserNamesTab(std::make_shared<ArchiveSession>(location), this))
{
    setObjectName(QStringLiteral("userNamesDialog"));
    setWindowTitle(tr("User names"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 480);
}
