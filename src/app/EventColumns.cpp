#include "app/EventColumns.h"

#include "audit/AuditStore.h"
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"
#include "audit/TranslationFiles.h"
#include "widgets/SortKeyItem.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int dateColumn = 2;
constexpr int userColumn = 4;
constexpr int eventId = 6;
constexpr int minimumDateWidth = 150;
// Codes and users whose texts the table can show.
constexpr int eventCodes = 256;
constexpr int userNumbers = 100;

int widest(const QFontMetrics& metrics, const QStringList& texts)
{
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

} // namespace

EventColumns::EventColumns(QTableWidget* table, const AuditStore& audit)
    : QObject(table), m_table(table), m_audit(audit)
{
    table->viewport()->installEventFilter(this);
}

void EventColumns::setUp(int dateFormat, int hourFormat)
{
    m_table->setColumnCount(count);
    // The window's words: the table is the window's.
    QStringList titles;
    for (const char* title :
         {QT_TRANSLATE_NOOP("MainWindow", "#"), QT_TRANSLATE_NOOP("MainWindow", "Device"),
          QT_TRANSLATE_NOOP("MainWindow", "Date"), QT_TRANSLATE_NOOP("MainWindow", "Date with DST"),
          QT_TRANSLATE_NOOP("MainWindow", "User"), QT_TRANSLATE_NOOP("MainWindow", "Event"),
          QT_TRANSLATE_NOOP("MainWindow", "Event ID")})
        titles << trMain(title);
    m_table->setHorizontalHeaderLabels(titles);
    // Each column as wide as the widest text it can hold and its header with the sort arrow;
    // the Event column takes whatever is left over (fit).
    const QFontMetrics cells(m_table->font());
    QStyle* style = m_table->style();
    const int margin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 8;
    QStringList devices, users, events;
    AuditEvent keypad;
    keypad.source = AuditEvent::keypadSource;
    devices << eventDeviceText(keypad) << eventDeviceText(AuditEvent());
    for (int user = 0; user < userNumbers; ++user)
        users << eventUserText(0, user);
    for (int code = 0; code < eventCodes; ++code)
        events << eventNameText(code, 1);
    const int date = dateWidth(dateFormat, hourFormat);
    const int contents[count] = {cells.horizontalAdvance(QStringLiteral("00000")),
                                 widest(cells, devices),
                                 0,
                                 0,
                                 widest(cells, users),
                                 widest(cells, events),
                                 cells.horizontalAdvance(QStringLiteral("000"))};
    for (int column = 0; column < count; ++column) {
        const int width = column == dateColumn || column == dstDate
                              ? date
                              : std::max(contents[column] + margin, headerWidth(column));
        m_table->setColumnWidth(column, width);
        m_minimum[column] = width;
    }
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnHidden(dstDate, true);
    enableHeaderSorting(m_table);
}

int EventColumns::headerWidth(int column) const
{
    const QTableWidgetItem* item = m_table->horizontalHeaderItem(column);
    if (!item)
        return 0;
    QStyle* style = m_table->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_table);
    // The sort arrow takes room beside the text of the sorted column.
    const int arrow = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_table) + margin;
    const QFontMetrics header(m_table->horizontalHeader()->font());
    return header.horizontalAdvance(item->text()) + 2 * margin + arrow + 8;
}

void EventColumns::showDstDate(bool shown)
{
    m_table->setColumnHidden(dstDate, !shown);
    fit();
}

void EventColumns::fit()
{
    // The last column stretches: its own width counts, not what it stretched to.
    // With the Name column after them, Event ID keeps its width and Name is the last one.
    const int columns = m_table->columnCount();
    int others = columns > count ? m_table->columnWidth(count - 1) : m_minimum[count - 1];
    for (int column = 0; column < count - 1; ++column) {
        if (column != eventName && !m_table->isColumnHidden(column))
            others += m_table->columnWidth(column);
    }
    for (int column = count; column < columns; ++column)
        others += m_table->columnWidth(column);
    m_table->setColumnWidth(eventName,
                            std::max(m_minimum[eventName], m_table->viewport()->width() - others));
}

int EventColumns::dateWidth(int dateFormat, int hourFormat) const
{
    // The widest text the formats can give: every digit tried in every place, both halves of
    // the day.
    QStringList samples;
    for (const int hour : {1, 13}) {
        const qint64 time =
            auditEpoch().secsTo(QDateTime(QDate(2028, 12, 28), QTime(hour, 58, 58), Qt::UTC));
        const QString text = formatEventTime(time, dateFormat, hourFormat);
        for (QChar digit = QLatin1Char('0'); digit <= QLatin1Char('9');
             digit = QChar(digit.unicode() + 1)) {
            QString same = text;
            for (QChar& c : same) {
                if (c.isDigit())
                    c = digit;
            }
            samples << same;
        }
    }
    const QFontMetrics cells(m_table->font());
    const int widestSample = widest(cells, samples);
    // Room for the cell's margins and focus frame.
    QStyle* style = m_table->style();
    const int margin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 8;
    return std::max(
        {minimumDateWidth, widestSample + margin, headerWidth(dateColumn), headerWidth(dstDate)});
}

QTableWidgetItem* EventColumns::cell(const AuditEvent& event, int row, int column,
                                     const QString& text)
{
    switch (column) {
    case 0:
        return new SortKeyItem(text, row, row);
    case dateColumn:
        return new SortKeyItem(text, event.time, row);
    case dstDate:
        return new SortKeyItem(text, event.dstTime, row);
    case userColumn: {
        // A person's cell reads as the user number's own text; option and configuration
        // events name something else there.
        constexpr qint64 others = 1 << 20;
        if (text.isEmpty())
            return new SortKeyItem(text, 2 * others, row);
        const bool person = text == eventUserText(0, event.user);
        return new SortKeyItem(text, person ? event.user : others + event.code * 256 + event.user,
                               row);
    }
    case eventId:
        return new SortKeyItem(text, event.code, row);
    default:
        return new SortKeyItem(text, row);
    }
}

bool EventColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_table->viewport())
        fit();
    return QObject::eventFilter(watched, event);
}
