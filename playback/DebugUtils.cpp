/*
 * Formats a player's state as a single line, turning the state number into a name and the
 * load-state bits into words.
 */
#include "playback/DebugUtils.h"

#include <array>

namespace {

QString playbackStateName(int playbackState) {
    static const std::array<const char*, 6> names = {
        "Stopped", "Playing", "Paused", "Interrupted", "SeekingForward", "SeekingBackward"};
    // Checked before indexing the array: 7 gives "<unknown[7]>" and -1 gives "<unknown[-1]>".
    if (playbackState < 0 || playbackState >= int(names.size()))
        return QString::asprintf("<unknown[%d]>", playbackState);
    return QString::fromLatin1(names[size_t(playbackState)]);
}

} // namespace

QString DebugUtils::PlayerStateToDebugTextWithPlaybackState(int playbackState,
                                                            unsigned int loadState,
                                                            double currentTime,
                                                            double playableDuration) {
    // Each bit is tested alone, so a load state of 5 prints " playable stalled"; the words carry
    // their own leading space.
    return QString::asprintf(
        "{%s}%s%s%s CT %f, PD %f", qUtf8Printable(playbackStateName(playbackState)),
        (loadState & 1) ? " playable" : "", (loadState & 2) ? " playthroughOK" : "",
        (loadState & 4) ? " stalled" : "", currentTime, playableDuration);
}
