#pragma once

// A row of a sectioned list. Index paths order by section, then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    bool operator==(const IndexPath& other) const = default;
    bool operator<(const IndexPath& other) const {
        return section != other.section ? section < other.section : row < other.row;
    }
};
