#pragma once

#include <cstddef>
#include <map>
#include <optional>

// Which entry of a list covers a time, when entries added earlier win wherever they overlap
// later ones. The covered time is kept as disjoint pieces, each naming the entry that won it, so
// a lookup is one search; an added entry takes only the gaps still free. Not locked.
class CaptionIndex {
public:
    // The entry at position `entry` of its list covers [start, end).
    void add(double start, double end, size_t entry);
    std::optional<size_t> find(double time) const;

private:
    struct Piece {
        double end;
        size_t entry;
    };
    void addAfterEverything(double start, double end, size_t entry);

    std::map<double, Piece> m_pieces;   // start -> piece
    std::map<double, double> m_covered; // start -> end of the merged covered spans
};
