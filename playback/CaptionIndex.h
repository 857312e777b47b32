#pragma once

#include <map>
#include <memory>

class CaptionEntry;

// Which entry a time shows, when entries added earlier win wherever they overlap later ones.
// The covered time is kept as disjoint pieces, each owned by the entry that won it, so a lookup
// is one search; an added entry takes only the gaps that are still free. Not locked.
class CaptionIndex {
public:
    void add(const std::shared_ptr<const CaptionEntry>& entry);
    std::shared_ptr<const CaptionEntry> find(double time) const;

private:
    struct Piece {
        double end;
        std::shared_ptr<const CaptionEntry> entry;
    };
    void addPiece(double start, double end, const std::shared_ptr<const CaptionEntry>& entry);

    std::map<double, Piece> m_pieces;   // start -> piece
    std::map<double, double> m_covered; // start -> end of the merged covered spans
};
