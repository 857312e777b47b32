/*
 * Checks the one-line text built from a playback state, a load state and two times, one table row
 * per case. Each row reaches the test as its parameter and the text is compared whole, so word
 * order, spaces and the six decimals all count.
 */
#include "playback/DebugUtils.h"

#include <gtest/gtest.h>

#include <ostream>

struct DebugText {
    int playbackState;
    unsigned int loadState;
    double currentTime;
    double playableDuration;
    const char* text;
};

void PrintTo(const DebugText& c, std::ostream* out) {
    *out << "state " << c.playbackState << " load " << c.loadState;
}

class PlayerStateText : public testing::TestWithParam<DebugText> {};

TEST_P(PlayerStateText, IsOneLine) {
    const DebugText& c = GetParam();
    EXPECT_EQ(DebugUtils::PlayerStateToDebugTextWithPlaybackState(
                  c.playbackState, c.loadState, c.currentTime, c.playableDuration),
              QString::fromUtf8(c.text));
}

// The load state is read as bits: 3 is 1 + 2 and gives "playable playthroughOK", 7 adds "stalled".
// Times are rounded: 0.0000004 prints as 0.000000 and 0.0000006 as 0.000001.
INSTANTIATE_TEST_SUITE_P(
    States, PlayerStateText,
    testing::Values(
        DebugText{1, 3, 12.5, 30, "{Playing} playable playthroughOK CT 12.500000, PD 30.000000"},
        DebugText{0, 0, 0, 0, "{Stopped} CT 0.000000, PD 0.000000"},
        DebugText{2, 4, 1.25, 2, "{Paused} stalled CT 1.250000, PD 2.000000"},
        DebugText{3, 7, 0, 0,
                  "{Interrupted} playable playthroughOK stalled CT 0.000000, PD 0.000000"},
        DebugText{4, 2, 0, 0, "{SeekingForward} playthroughOK CT 0.000000, PD 0.000000"},
        // Bits other than 1, 2 and 4 add no word.
        DebugText{5, 8, 0, 0, "{SeekingBackward} CT 0.000000, PD 0.000000"},
        DebugText{7, 0, 0, 0, "{<unknown[7]>} CT 0.000000, PD 0.000000"},
        DebugText{-1, 1, -3, 1e6, "{<unknown[-1]>} playable CT -3.000000, PD 1000000.000000"},
        DebugText{6, 0, 0.0000004, 0.0000006, "{<unknown[6]>} CT 0.000000, PD 0.000001"}));
