#pragma once

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;

// The second line of the events filter: a date range (From, To; "any" at either end leaves that
// end open), a search box that narrows the rows to those with the text in any column, and the
// "N of M events shown" count while anything narrows them. It only holds the choices and says
// when they change; FilterBar applies them.
class SearchBar : public QWidget
{
    Q_OBJECT

public:
    explicit SearchBar(QWidget* parent = nullptr);

    // The search text, trimmed; empty when there is none.
    QString text() const;
    // The range's ends; an invalid date where that end is open.
    QDate from() const;
    QDate to() const;
    bool isActive() const;

    // Empties the search and opens both ends, without a changed() signal.
    void clear();
    // The days the audit on show covers: where the date lists start when first stepped.
    void setDays(const QDate& first, const QDate& last);
    // The count beside the search; hidden when nothing narrows the rows.
    void showCount(int shown, int total, bool narrowed);

    QLineEdit* searchEdit() const { return m_search; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QLabel* countLabel() const { return m_count; }

signals:
    void changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QDate endOf(const QDateEdit* edit) const;

    QLabel* m_fromLabel;
    QDateEdit* m_from;
    QLabel* m_toLabel;
    QDateEdit* m_to;
    QLabel* m_searchLabel;
    QLineEdit* m_search;
    QLabel* m_count;
    int m_shown = 0;
    int m_total = 0;
    bool m_narrowed = false;
};
