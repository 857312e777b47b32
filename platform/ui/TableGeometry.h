#pragma once

#include "platform/foundation/IndexPath.h"

#include <optional>
#include <vector>

// Where the headers, rows and footers of a sectioned list lie, top to bottom, in the list's own
// coordinates (0 is the top of the first section). Out-of-range sections and rows have no place.
class TableGeometry {
public:
    struct Heights {
        double header = 0;
        double footer = 0;
        std::vector<double> rows;
    };
    // A vertical stretch: from top, height long.
    struct Span {
        double top = 0;
        double height = 0;
        double bottom() const { return top + height; }
        bool meets(double from, double to) const {
            return height > 0 && top < to && bottom() > from;
        }
    };

    TableGeometry() = default;
    explicit TableGeometry(std::vector<Heights> sections);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    std::vector<int> rowCounts() const;
    bool contains(const IndexPath& indexPath) const;
    double contentHeight() const { return m_contentHeight; }

    Span sectionSpan(int section) const;
    Span headerSpan(int section) const;
    Span footerSpan(int section) const;
    Span rowSpan(const IndexPath& indexPath) const;

    // The sections and rows that reach into [from, to), in order.
    std::vector<int> sectionsBetween(double from, double to) const;
    std::vector<IndexPath> rowsBetween(double from, double to) const;
    // The row whose span holds y, if any.
    std::optional<IndexPath> rowAt(double y) const;

private:
    bool validSection(int section) const { return section >= 0 && section < numberOfSections(); }
    int sectionAt(double y) const;

    std::vector<Heights> m_sections;
    std::vector<double> m_sectionTops;
    // Per section, the top of each row measured from the bottom of the section's header, and
    // after them the height of all its rows.
    std::vector<std::vector<double>> m_rowTops;
    double m_contentHeight = 0;
};
