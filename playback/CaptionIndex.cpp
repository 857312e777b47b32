#include "playback/CaptionIndex.h"

#include "playback/CaptionEntry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CaptionIndex::add(const std::shared_ptr<const CaptionEntry>& entry) {
    const double start = entry->startTime();
    const double end = entry->endTime();
    // Also false for NaN: such an entry covers no time at all.
    if (!(start < end))
        return;

    // The first covered span that ends at or after start; spans touching [start, end) merge.
    auto span = m_covered.upper_bound(start);
    if (span != m_covered.begin() && std::prev(span)->second >= start)
        --span;

    double cursor = start;
    double mergedStart = start;
    double mergedEnd = end;
    while (span != m_covered.end() && span->first <= end) {
        if (span->first > cursor)
            addPiece(cursor, span->first, entry);
        cursor = std::max(cursor, span->second);
        mergedStart = std::min(mergedStart, span->first);
        mergedEnd = std::max(mergedEnd, span->second);
        span = m_covered.erase(span);
    }
    if (cursor < end)
        addPiece(cursor, end, entry);
    m_covered.emplace(mergedStart, mergedEnd);
}

std::shared_ptr<const CaptionEntry> CaptionIndex::find(double time) const {
    if (std::isnan(time))
        return nullptr;
    auto piece = m_pieces.upper_bound(time);
    if (piece == m_pieces.begin())
        return nullptr;
    --piece;
    return time < piece->second.end ? piece->second.entry : nullptr;
}

void CaptionIndex::addPiece(double start, double end,
                            const std::shared_ptr<const CaptionEntry>& entry) {
    m_pieces.emplace(start, Piece{end, entry});
}
