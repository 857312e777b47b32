#pragma once

// A row of a sectioned list.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }
    bool operator==(const IndexPath& other) const = default;
};
