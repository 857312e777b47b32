/*
 * Steps an index through a shared, read-only fragment list, where an index equal to the list's
 * size means the end has been reached.
 */
#include "platform/media/FragmentCursor.h"

#include "platform/media/MediaPlayerErrors.h"

// A null list becomes an empty one, so the other methods can dereference it unchecked.
FragmentCursor::FragmentCursor(std::shared_ptr<StreamRepresentation> representation,
                               std::shared_ptr<const FragmentList> fragments, std::size_t index)
    : m_representation(std::move(representation))
    , m_fragments(fragments ? std::move(fragments) : std::make_shared<const FragmentList>())
    , m_index(index) {}

std::optional<FragmentDescriptor> FragmentCursor::currentDescriptor() const {
    if (m_index >= m_fragments->size())
        return std::nullopt;
    return (*m_fragments)[m_index];
}

// Leaving the last fragment still succeeds and puts the index at the size; only the next call
// fails.
bool FragmentCursor::advance(Error* error) {
    if (m_index >= m_fragments->size()) {
        if (error)
            *error = mediaPlayerError(MediaPlayerErrorEndOfFragments,
                                      QStringLiteral("The cursor is past the last fragment."));
        return false;
    }
    ++m_index;
    return true;
}

std::shared_ptr<FragmentCursor>
FragmentCursor::startingAt(std::shared_ptr<StreamRepresentation> representation, double time) {
    std::shared_ptr<const FragmentList> fragments = representation->fragments();
    std::size_t index = 0;
    // With 2-second fragments from 0, time 2 gives index 1, since the first ends at exactly 2.
    while (index < fragments->size() &&
           (*fragments)[index].startTime() + (*fragments)[index].duration() <= time)
        ++index;
    return std::make_shared<FragmentCursor>(std::move(representation), std::move(fragments), index);
}
