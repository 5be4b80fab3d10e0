#include "app/EventColumns.h"

#include "audit/AuditStore.h"
#include "audit/AuditTime.h"
#include "audit/TranslationFiles.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int dateColumn = 2;
constexpr int minimumDateWidth = 150;
constexpr int eventNameWidth = 470;
constexpr int eventNameWidthWithDst = 320;
constexpr int eventIdWidth = 80;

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
    const int date = dateWidth(dateFormat, hourFormat);
    const int widths[count] = {40, 110, date, date, 150, eventNameWidth, eventIdWidth};
    for (int column = 0; column < count; ++column)
        m_table->setColumnWidth(column, widths[column]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnHidden(dstDate, true);
}

void EventColumns::showDstDate(bool shown)
{
    m_table->setColumnHidden(dstDate, !shown);
    m_table->setColumnWidth(eventName, shown ? eventNameWidthWithDst : eventNameWidth);
    fit();
}

void EventColumns::fit()
{
    const int base = m_audit.dstApplied ? eventNameWidthWithDst : eventNameWidth;
    int others = eventIdWidth;
    for (int column = 0; column < count - 1; ++column) {
        if (column != eventName && !m_table->isColumnHidden(column))
            others += m_table->columnWidth(column);
    }
    m_table->setColumnWidth(eventName, std::max(base, m_table->viewport()->width() - others));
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
    int widest = 0;
    for (const QString& sample : qAsConst(samples))
        widest = std::max(widest, cells.horizontalAdvance(sample));
    // Room for the cell's margins and focus frame.
    QStyle* style = m_table->style();
    const int margin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 8;
    const QFontMetrics header(m_table->horizontalHeader()->font());
    const int headerMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_table) + 8;
    int headerWidth = 0;
    for (const int column : {dateColumn, dstDate}) {
        if (const QTableWidgetItem* item = m_table->horizontalHeaderItem(column))
            headerWidth = std::max(headerWidth, header.horizontalAdvance(item->text()));
    }
    return std::max({minimumDateWidth, widest + margin, headerWidth + headerMargin});
}

bool EventColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_table->viewport())
        fit();
    return QObject::eventFilter(watched, event);
}
