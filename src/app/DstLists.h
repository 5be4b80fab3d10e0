#pragma once

#include "audit/DstCorrection.h"

#include <array>

class QComboBox;
class QSettings;

// The eight lists of the daylight-saving panel, in the order of their settings keys ("From",
// "To", "FromDay", "ToDay", "FromMonth", "ToMonth", "AddSub", "Hours"): what they show is kept
// between runs.
class DstLists
{
public:
    using Lists = std::array<QComboBox*, 8>;
    explicit DstLists(const Lists& lists) : m_lists(lists) {}

    // Selects the stored indexes; one a list does not have (a hand-edited file) selects its
    // first entry, so the correction never reads a month or weekday that does not exist.
    void restore(const QSettings& settings);
    void store(QSettings& settings) const;
    // The indexes selected now, for the correction.
    DstPanelIndexes indexes() const;

private:
    Lists m_lists;
};
