/*
 * Saves and restores the selected index of each list of the daylight-saving panel under the
 * settings key at the same position in Setting::dstLists, and gives the current selection to the
 * correction as DstPanelIndexes.
 */
#include "app/DstLists.h"

#include "audit/Settings.h"

#include <QComboBox>
#include <QSettings>

void DstLists::restore(const QSettings& settings)
{
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        QComboBox* list = m_lists[i];
        const int index = readSetting(settings, Setting::dstLists[i]);
        // An index the list does not have, such as 12 in a list of 12 entries, or a negative one,
        // selects entry 0.
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
    }
}

void DstLists::store(QSettings& settings) const
{
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        writeSetting(settings, Setting::dstLists[i], m_lists[i]->currentIndex());
}

DstPanelIndexes DstLists::indexes() const
{
    DstPanelIndexes indexes{};
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = m_lists[i]->currentIndex();
    return indexes;
}
