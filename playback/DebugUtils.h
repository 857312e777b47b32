#pragma once

#include <QString>

// Diagnostics text of a player's state.
class DebugUtils {
public:
    // "{Playing} playable playthroughOK CT 12.500000, PD 30.000000": the playback state's name,
    // the load-state bits that are set (1 playable, 2 playthroughOK, 4 stalled), the current time
    // and the playable duration.
    static QString PlayerStateToDebugTextWithPlaybackState(int playbackState,
                                                           unsigned int loadState,
                                                           double currentTime,
                                                           double playableDuration);
};
