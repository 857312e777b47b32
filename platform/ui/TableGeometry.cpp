/*
 * Turns the heights of headers, rows and footers into running sums once, in the constructor, and
 * answers questions about places from them. Spans are read straight from the sums; a lookup by
 * position finds its starting point by binary search and walks on until a span begins at or past
 * the end of the range. Sections and rows without height keep their index but are left out of
 * range lookups, since Span::meets() needs a positive height.
 */
#include "platform/ui/TableGeometry.h"

#include <algorithm>

TableGeometry::TableGeometry(std::vector<Heights> sections)
    : m_sections(std::move(sections)) {
    m_sectionTops.reserve(m_sections.size());
    m_rowTops.reserve(m_sections.size());
    double top = 0;
    // With a header of 20, rows of 10 and 30 and a footer of 5, rowTops becomes 0, 10, 40 and the
    // next section starts 65 further down.
    for (const Heights& section : m_sections) {
        m_sectionTops.push_back(top);
        std::vector<double> rowTops;
        rowTops.reserve(section.rows.size() + 1);
        double rowTop = 0;
        for (const double height : section.rows) {
            rowTops.push_back(rowTop);
            rowTop += height;
        }
        // The closing entry is there even for a section without rows, where it is 0, so back() has
        // something to read in each section.
        rowTops.push_back(rowTop);
        m_rowTops.push_back(std::move(rowTops));
        top += section.header + rowTop + section.footer;
    }
    m_contentHeight = top;
}

int TableGeometry::numberOfRowsInSection(int section) const {
    return validSection(section) ? int(m_sections[size_t(section)].rows.size()) : 0;
}

std::vector<int> TableGeometry::rowCounts() const {
    std::vector<int> counts;
    counts.reserve(m_sections.size());
    for (const Heights& section : m_sections)
        counts.push_back(int(section.rows.size()));
    return counts;
}

bool TableGeometry::contains(const IndexPath& indexPath) const {
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

TableGeometry::Span TableGeometry::sectionSpan(int section) const {
    if (!validSection(section))
        return {};
    const Heights& heights = m_sections[size_t(section)];
    return {m_sectionTops[size_t(section)],
            heights.header + m_rowTops[size_t(section)].back() + heights.footer};
}

TableGeometry::Span TableGeometry::headerSpan(int section) const {
    if (!validSection(section))
        return {};
    return {m_sectionTops[size_t(section)], m_sections[size_t(section)].header};
}

TableGeometry::Span TableGeometry::footerSpan(int section) const {
    if (!validSection(section))
        return {};
    const Heights& heights = m_sections[size_t(section)];
    return {m_sectionTops[size_t(section)] + heights.header + m_rowTops[size_t(section)].back(),
            heights.footer};
}

TableGeometry::Span TableGeometry::rowSpan(const IndexPath& indexPath) const {
    if (!contains(indexPath))
        return {};
    const size_t section = size_t(indexPath.section);
    const size_t row = size_t(indexPath.row);
    return {m_sectionTops[section] + m_sections[section].header + m_rowTops[section][row],
            m_sections[section].rows[row]};
}

int TableGeometry::sectionAt(double y) const {
    // The last section starting at or above y.
    const auto after = std::upper_bound(m_sectionTops.begin(), m_sectionTops.end(), y);
    // Above the first section the search gives 0 and max() lifts the resulting -1 to section 0.
    // Without sections this is still 0, and the loop in sectionsBetween() ends at once.
    return std::max(0, int(after - m_sectionTops.begin()) - 1);
}

std::vector<int> TableGeometry::sectionsBetween(double from, double to) const {
    std::vector<int> sections;
    for (int section = sectionAt(from); section < numberOfSections(); ++section) {
        const Span span = sectionSpan(section);
        if (span.top >= to)
            break;
        if (span.meets(from, to))
            sections.push_back(section);
    }
    return sections;
}

std::vector<IndexPath> TableGeometry::rowsBetween(double from, double to) const {
    std::vector<IndexPath> rows;
    for (const int section : sectionsBetween(from, to)) {
        const std::vector<double>& tops = m_rowTops[size_t(section)];
        const double rowsTop = m_sectionTops[size_t(section)] + m_sections[size_t(section)].header;
        const int count = numberOfRowsInSection(section);
        // The first row ending below from.
        auto first = std::upper_bound(tops.begin() + 1, tops.end(), from - rowsTop);
        // The search skipped tops[0] and so ran over row bottoms, which puts the row one below the
        // index found. With tops 0, 10, 40 and from 10 below the header, the first bottom past 10
        // is 40 at index 2, so the walk starts at row 1. When no row ends below from, it starts at
        // count and does nothing.
        for (int row = int(first - tops.begin()) - 1; row < count; ++row) {
            const Span span = rowSpan({section, row});
            if (span.top >= to)
                break;
            if (span.meets(from, to))
                rows.push_back({section, row});
        }
    }
    return rows;
}

std::optional<IndexPath> TableGeometry::rowAt(double y) const {
    // A very short range stands for the point. On the border between two rows the upper one drops
    // out, because its bottom is not past y, and the lower one is found.
    const std::vector<IndexPath> rows = rowsBetween(y, y + 1e-6);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}
