/*
 * Builds the pieces as entries arrive and searches them by time. An entry starting at or after the
 * frontier is appended directly; one reaching back first brings the merged spans up to date, then
 * takes the gaps between them. Lookups read only the pieces.
 */
#include "playback/CaptionIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CaptionIndex::add(double start, double end, size_t entry) {
    // Also false for NaN: such an entry covers no time at all.
    if (!(start < end))
        return;
    if (!m_frontier || *m_frontier <= start) {
        m_pieces.emplace_hint(m_pieces.end(), start, Piece{end, entry});
        if (!m_uncoveredFrom)
            m_uncoveredFrom = start;
        m_frontier = end;
        return;
    }
    coverPiecesAddedAtTheEnd();
    addBetween(start, end, entry);
}

void CaptionIndex::coverPiecesAddedAtTheEnd() {
    if (!m_uncoveredFrom)
        return;
    // Pieces that touch extend one span: [0, 2) and [2, 4) become [0, 4).
    for (auto piece = m_pieces.lower_bound(*m_uncoveredFrom); piece != m_pieces.end(); ++piece) {
        if (!m_covered.empty() && std::prev(m_covered.end())->second == piece->first)
            std::prev(m_covered.end())->second = piece->second.end;
        else
            m_covered.emplace_hint(m_covered.end(), piece->first, piece->second.end);
    }
    m_uncoveredFrom.reset();
}

void CaptionIndex::addBetween(double start, double end, size_t entry) {
    // The first covered span that ends at or after start; spans touching [start, end) merge.
    auto span = m_covered.upper_bound(start);
    if (span != m_covered.begin() && std::prev(span)->second >= start)
        --span;

    // With [0, 2) and [4, 6) covered, adding [1, 5) stores only the piece [2, 4); the cursor skips
    // the taken parts and the spans merge to [0, 6).
    double cursor = start;
    double mergedStart = start;
    double mergedEnd = end;
    while (span != m_covered.end() && span->first <= end) {
        if (span->first > cursor)
            m_pieces.emplace(cursor, Piece{span->first, entry});
        cursor = span->second;
        mergedStart = std::min(mergedStart, span->first);
        mergedEnd = std::max(mergedEnd, span->second);
        span = m_covered.erase(span);
    }
    if (cursor < end)
        m_pieces.emplace(cursor, Piece{end, entry});
    m_covered.emplace(mergedStart, mergedEnd);
    m_frontier = std::max(*m_frontier, end);
}

std::optional<size_t> CaptionIndex::find(double time) const {
    if (std::isnan(time))
        return std::nullopt;
    // The last piece starting at or before time is the sole candidate, because pieces are
    // disjoint.
    auto piece = m_pieces.upper_bound(time);
    if (piece == m_pieces.begin())
        return std::nullopt;
    --piece;
    if (!(time < piece->second.end))
        return std::nullopt;
    return piece->second.entry;
}
