/*
 * Checks that an AudioNotification holds one route-change listener on the shared AudioSession for
 * as long as it lives. The session belongs to the whole process, so the fixture resets it before
 * and after each test; otherwise listeners left by one test would be counted in the next.
 */
#include "playback/AudioNotification.h"
#include "playback/AudioNotificationDelegate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Screen : public AudioNotificationDelegate {
public:
    void headsetPlugged(bool) override { ++calls; }
    int calls = 0;
};

class AudioNotificationTest : public testing::Test {
protected:
    void SetUp() override { AudioSession::resetForTesting(); }
    void TearDown() override { AudioSession::resetForTesting(); }

    static int routeListeners() {
        return AudioSession::sharedInstance().propertyListenerCount(
            AudioSessionPropertyAudioRouteChange);
    }
};

// Each object adds its own registration, also when the session was initialised before, and
// takes it away when it goes.
TEST_F(AudioNotificationTest, RegistersOneRouteListenerForItsLifetime) {
    Screen screen;
    auto first = std::make_unique<AudioNotification>(&screen);
    EXPECT_TRUE(AudioSession::sharedInstance().isInitialized());
    EXPECT_EQ(first->delegate(), &screen);
    auto second = std::make_unique<AudioNotification>(&screen);
    EXPECT_EQ(routeListeners(), 2);

    first.reset();
    EXPECT_EQ(routeListeners(), 1);
    second.reset();
    EXPECT_EQ(routeListeners(), 0);
    // Adding and removing a listener must not itself be reported as a headset change.
    EXPECT_EQ(screen.calls, 0);
}

} // namespace
