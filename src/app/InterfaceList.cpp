/*
 * Enumerates the attached bridges into a name list that the caller owns, mirrors that list into a
 * combo box, and restores or stores the chosen entry through the settings. refresh and
 * restoreChoice both end in fill, which rebuilds the box with its signals blocked and picks the
 * preferred name through indexOf, falling back to row 0. The list is held by reference, so its
 * owner must outlive this object. currentName reads that list, not the box.
 */
#include "app/InterfaceList.h"

#include "audit/Settings.h"
#include "audit/TranslationFiles.h"
#include "link/UsbLink.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

InterfaceList::InterfaceList(QStringList& names, QComboBox* box) : m_names(names), m_box(box) {}

QStringList InterfaceList::enumerate()
{
    return UsbLink().enumerateDevices();
}

void InterfaceList::refresh()
{
    // Read before enumerating, because fill clears the box and the old choice would be gone by
    // then.
    const QString chosen = m_box->currentText();
    m_names = enumerate();
    fill(chosen);
}

int InterfaceList::indexOf(const QStringList& names, const QString& name)
{
    if (name.isEmpty())
        return -1;
    const int exact = names.indexOf(name);
    if (exact >= 0)
        return exact;
    // The same bridge at another place in the list keeps its description; take it when only
    // one bridge has that description.
    const auto description = [](const QString& entry) {
        // Only the last separator counts: "Reader - X - 3" gives "Reader - X", and an entry
        // without " - " is its own description.
        const int dash = entry.lastIndexOf(QStringLiteral(" - "));
        return dash < 0 ? entry : entry.left(dash);
    };
    const QString wanted = description(name);
    int found = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (description(names.at(i)) != wanted)
            continue;
        // A second match makes the description ambiguous, so no bridge is picked rather than
        // possibly the wrong one.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void InterfaceList::fill(const QString& preferred)
{
    {
        // Keeps the clear, refill and reselect from emitting the box's index signals to the window
        // partway through the rebuild.
        const QSignalBlocker blocker(m_box);
        m_box->clear();
        m_box->addItems(m_names);
        int widest = 0;
        const QFontMetrics metrics(m_box->view()->font());
        for (int i = 0; i < m_names.size(); ++i) {
            m_box->setItemData(i, m_names.at(i), Qt::ToolTipRole);
            widest = std::max(widest, metrics.horizontalAdvance(m_names.at(i)));
        }
        // The closed box keeps its size; the open list shows whole names.
        const int margins = 2 * m_box->view()->frameWidth() +
                            m_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
        m_box->view()->setMinimumWidth(std::max(m_box->width(), widest + margins));
        // indexOf gives -1 for an empty, missing or ambiguous name, and max turns that into the
        // first row.
        m_box->setCurrentIndex(std::max(0, indexOf(m_names, preferred)));
    }
    // Set after the blocker's scope ends, so the tooltip shows the row that was finally selected.
    m_box->setToolTip(m_box->currentText());
}

void InterfaceList::restoreChoice(const QSettings& settings)
{
    fill(readSetting(settings, Setting::interfaceName));
}

void InterfaceList::choose(QSettings& settings)
{
    m_box->setToolTip(m_box->currentText());
    storeChoice(settings);
}

void InterfaceList::storeChoice(QSettings& settings) const
{
    const QString chosen = m_box->currentText();
    // With no bridge in the box, the stored name is left alone, so the last real choice survives a
    // start without the cable.
    if (!chosen.isEmpty())
        settings.setValue(Setting::interfaceName.key(), chosen);
}

int InterfaceList::currentIndex() const
{
    // An empty box reports -1, which becomes 0. currentName then gets an empty string, because
    // QStringList::value returns a default for an index out of range.
    return std::max(0, m_box->currentIndex());
}

QString InterfaceList::currentName() const
{
    return m_names.value(currentIndex());
}

QString InterfaceList::noInterfaceHelp()
{
    // Said by the window, in its words.
    return trMain(QT_TRANSLATE_NOOP(
        "MainWindow", "Check that the interface cable is plugged in. On Linux your "
                      "user must be a member of the dialout group (see \"man corvatex-audit\")."));
}
