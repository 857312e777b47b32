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
    void addBetween(double start, double end, size_t entry);
    void coverPiecesAddedAtTheEnd();

    std::map<double, Piece> m_pieces; // start -> piece
    // The merged spans of covered time, which let an entry skip what is taken in one step. Pieces
    // added after everything (documents arriving in order) join them only when an entry reaches
    // back among them.
    std::map<double, double> m_covered;
    std::optional<double> m_uncoveredFrom; // the first piece not in m_covered yet
    std::optional<double> m_frontier;      // the end of everything covered
};
