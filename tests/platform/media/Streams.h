#pragma once

#include "platform/media/MediaPlayerController.h"

// The nth stream of a type in the player's presentation, or null.
inline std::shared_ptr<PresentationStream> streamOf(const MediaPlayerController& player,
                                                    quint32 type, int nth = 0) {
    for (const auto& stream : player.presentationInfo()->streams()) {
        if (stream->type() == type && nth-- == 0)
            return stream;
    }
    return nullptr;
}
