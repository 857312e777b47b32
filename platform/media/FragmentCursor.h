#pragma once

#include "platform/foundation/Error.h"
#include "platform/media/StreamRepresentation.h"

#include <memory>
#include <optional>

// Walks a snapshot of a representation's fragments; a list that grows later does not move it.
class FragmentCursor {
public:
    FragmentCursor(std::shared_ptr<StreamRepresentation> representation,
                   std::shared_ptr<const FragmentList> fragments, std::size_t index = 0);
    virtual ~FragmentCursor() = default;

    // The fragment under the cursor; empty past the end.
    virtual std::optional<FragmentDescriptor> currentDescriptor() const;
    // Moves to the next fragment; fails (and says why) when the cursor is already past the end.
    virtual bool advance(Error* error = nullptr);

    const std::shared_ptr<StreamRepresentation>& representation() const { return m_representation; }
    const std::shared_ptr<const FragmentList>& fragments() const { return m_fragments; }
    std::size_t index() const { return m_index; }

    // A cursor at the first fragment that has not ended at `time`.
    static std::shared_ptr<FragmentCursor>
    startingAt(std::shared_ptr<StreamRepresentation> representation, double time);

private:
    std::shared_ptr<StreamRepresentation> m_representation;
    std::shared_ptr<const FragmentList> m_fragments;
    std::size_t m_index;
};
