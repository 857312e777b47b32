#include "playback/CaptionIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CaptionIndex::add(double start, double end, size_t entry) {
    // Also false for NaN: such an entry covers no time at all.
    if (!(start < end))
        return;
    if (m_covered.empty() || std::prev(m_covered.end())->second <= start) {
        addAfterEverything(start, end, entry);
        return;
    }

    // The first covered span that ends at or after start; spans touching [start, end) merge.
    auto span = m_covered.upper_bound(start);
    if (span != m_covered.begin() && std::prev(span)->second >= start)
        --span;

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
}

// The usual case while a stream's documents arrive in order.
void CaptionIndex::addAfterEverything(double start, double end, size_t entry) {
    m_pieces.emplace_hint(m_pieces.end(), start, Piece{end, entry});
    if (!m_covered.empty() && std::prev(m_covered.end())->second == start)
        std::prev(m_covered.end())->second = end;
    else
        m_covered.emplace_hint(m_covered.end(), start, end);
}

std::optional<size_t> CaptionIndex::find(double time) const {
    if (std::isnan(time))
        return std::nullopt;
    auto piece = m_pieces.upper_bound(time);
    if (piece == m_pieces.begin())
        return std::nullopt;
    --piece;
    if (!(time < piece->second.end))
        return std::nullopt;
    return piece->second.entry;
}
