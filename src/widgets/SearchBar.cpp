/*
 * Holds the date range and search text that narrow the events, and emits changed() whenever one of
 * them is edited. An edit whose date sits at its minimum counts as an open end: it shows the
 * special "any" text and reads back as an invalid QDate. setDays() moves that minimum to the day
 * before the audit's first day, keeping open ends open. clear() and setDays() block the signals,
 * so callers apply the result themselves. showCount() keeps its numbers, so retranslate() can
 * rebuild the count text after a language change.
 */
#include "widgets/SearchBar.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The open end shows as "any": the date just before the audit's first day, so that one step up
// reaches that day.
const QDate noAudit(2000, 1, 1);

QDateEdit* rangeEdit(QWidget* parent, const char* objectName)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setCalendarPopup(true);
    // The minimum doubles as the open value: at the minimum, QDateEdit shows the special value
    // text set in retranslate().
    edit->setMinimumDate(noAudit);
    edit->setDate(noAudit);
    return edit;
}

} // namespace

SearchBar::SearchBar(QWidget* parent)
    : QWidget(parent), m_fromLabel(new QLabel(this)), m_from(rangeEdit(this, "rangeFrom")),
      m_toLabel(new QLabel(this)), m_to(rangeEdit(this, "rangeTo")),
      m_searchLabel(new QLabel(this)), m_search(new QLineEdit(this)), m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("searchBar"));
    m_fromLabel->setObjectName(QStringLiteral("rangeFromLabel"));
    m_toLabel->setObjectName(QStringLiteral("rangeToLabel"));
    m_searchLabel->setObjectName(QStringLiteral("searchLabel"));
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(160);
    m_count->setObjectName(QStringLiteral("shownCount"));
    // Buddies let each label's mnemonic move focus to its edit.
    m_fromLabel->setBuddy(m_from);
    m_toLabel->setBuddy(m_to);
    m_searchLabel->setBuddy(m_search);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_fromLabel);
    row->addWidget(m_from);
    row->addWidget(m_toLabel);
    row->addWidget(m_to);
    row->addSpacing(12);
    row->addWidget(m_searchLabel);
    row->addWidget(m_search, 1);
    row->addSpacing(12);
    row->addWidget(m_count);

    // All three inputs report through the one changed() signal.
    connect(m_search, &QLineEdit::textChanged, this, &SearchBar::changed);
    connect(m_from, &QDateEdit::dateChanged, this, &SearchBar::changed);
    connect(m_to, &QDateEdit::dateChanged, this, &SearchBar::changed);
    retranslate();
    // Hidden until showCount() reports narrowed rows.
    m_count->hide();
}

QString SearchBar::text() const
{
    // Trimmed so that a search of only spaces counts as no search.
    return m_search->text().trimmed();
}

QDate SearchBar::endOf(const QDateEdit* edit) const
{
    // The edit at its minimum date means this end is open.
    return edit->date() == edit->minimumDate() ? QDate() : edit->date();
}

QDate SearchBar::from() const
{
    return endOf(m_from);
}

QDate SearchBar::to() const
{
    return endOf(m_to);
}

bool SearchBar::isActive() const
{
    return !text().isEmpty() || from().isValid() || to().isValid();
}

void SearchBar::clear()
{
    // Each of the three changes below would otherwise emit changed() on its own.
    const QSignalBlocker search(m_search);
    const QSignalBlocker from(m_from);
    const QSignalBlocker to(m_to);
    m_search->clear();
    m_from->setDate(m_from->minimumDate());
    m_to->setDate(m_to->minimumDate());
}

void SearchBar::setDays(const QDate& first, const QDate& last)
{
    // first must lie after noAudit, so that first minus one day stays distinct from the old open
    // value.
    if (!first.isValid() || !last.isValid() || first <= noAudit || last < first)
        return;
    // Open ends stay open; a kept end outside the audit's days moves to its nearest day.
    const QSignalBlocker from(m_from);
    const QSignalBlocker to(m_to);
    for (QDateEdit* edit : {m_from, m_to}) {
        const bool open = edit->date() == edit->minimumDate();
        // With first day D, the range becomes D−1 to last. setDateRange() clamps a kept end before
        // D to D−1, which would read as open, so it is moved to D. A kept end after last is
        // clamped to last.
        edit->setDateRange(first.addDays(-1), last);
        if (open)
            edit->setDate(edit->minimumDate());
        else if (edit->date() < first)
            edit->setDate(first);
    }
}

void SearchBar::showCount(int shown, int total, bool narrowed)
{
    m_shown = shown;
    m_total = total;
    m_narrowed = narrowed;
    // The values are stored even when hidden, so retranslate() can rebuild the text later.
    m_count->setVisible(narrowed);
    if (narrowed)
        m_count->setText(tr("%1 of %2 events shown").arg(shown).arg(total));
}

void SearchBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SearchBar::retranslate()
{
    m_fromLabel->setText(tr("From:"));
    m_toLabel->setText(tr("To:"));
    m_searchLabel->setText(tr("Search:"));
    m_search->setPlaceholderText(tr("Any text"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setSpecialValueText(tr("any"));
        // The edit's own hint leaves no margin for its text with the popup arrow beside it, and
        // a longer word ("cualquiera") loses its first letter.
        edit->setMinimumWidth(0);
        // The width is the edit's hint plus one 'M' advance, and it is recomputed on each language
        // change because the hint follows the special text.
        edit->setMinimumWidth(edit->sizeHint().width() +
                              edit->fontMetrics().horizontalAdvance(QLatin1Char('M')));
    }
    if (m_narrowed)
        m_count->setText(tr("%1 of %2 events shown").arg(m_shown).arg(m_total));
}
