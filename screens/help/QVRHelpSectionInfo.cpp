/*
 * Keeps a help section's content, open state and list of row heights, tolerating indexes outside
 * the list.
 */
#include "screens/help/QVRHelpSectionInfo.h"

#include <utility>

QVRHelpSectionInfo::QVRHelpSectionInfo(QVRHelpInfo info)
    : m_helpInfo(std::move(info)) {}

double QVRHelpSectionInfo::objectInRowHeightsAtIndex(int index) const {
    // Gives 0 for an index outside the list.
    return m_rowHeights.value(index, 0);
}

void QVRHelpSectionInfo::insertObjectInRowHeightsAtIndex(double height, int index) {
    // The index is clamped to the list: 9 in a list of two appends at position 2.
    m_rowHeights.insert(qBound(0, index, int(m_rowHeights.size())), height);
}

void QVRHelpSectionInfo::removeObjectFromRowHeightsAtIndex(int index) {
    if (index >= 0 && index < m_rowHeights.size())
        m_rowHeights.removeAt(index);
}

void QVRHelpSectionInfo::replaceObjectInRowHeightsAtIndex(int index, double height) {
    if (index >= 0 && index < m_rowHeights.size())
        m_rowHeights[index] = height;
}
