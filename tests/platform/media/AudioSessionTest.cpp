/*
 * Checks the process-wide audio session through what its callers see: errors, listener counts, the
 * category and the volume. The fixture resets the session before and after each test, so a test
 * starts uninitialised, with the default category and full volume. Listeners need initialize
 * first, while category and volume work without it. A volume change reaches both the players and
 * the notification centre.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/StreamingMediaPlayerController.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AudioSessionTest : public testing::Test {
protected:
    void SetUp() override { AudioSession::resetForTesting(); }
    void TearDown() override { AudioSession::resetForTesting(); }

    // Taken when the fixture is built, before SetUp resets the session, so the reset has to keep
    // the same object.
    AudioSession& session = AudioSession::sharedInstance();
};

TEST_F(AudioSessionTest, SecondInitialisationFailsHarmlessly) {
    EXPECT_TRUE(session.initialize().isNull());
    const Error second = session.initialize();
    EXPECT_EQ(second, Error(AudioSessionErrorDomain, AudioSessionErrorAlreadyInitialized));
    EXPECT_TRUE(session.isInitialized());
}

TEST_F(AudioSessionTest, ListenersNeedAnInitialisedSession) {
    Error error;
    // The number 0 stands for no registration.
    EXPECT_EQ(session.addPropertyListener(AudioSessionPropertyAudioRouteChange, {}, &error), 0u);
    EXPECT_EQ(error, Error(AudioSessionErrorDomain, AudioSessionErrorNotInitialized));
    EXPECT_EQ(session.propertyListenerCount(AudioSessionPropertyAudioRouteChange), 0);
}

TEST_F(AudioSessionTest, RemovingARegistrationRemovesThatOneOnly) {
    session.initialize();
    const quint64 first = session.addPropertyListener(AudioSessionPropertyAudioRouteChange, {});
    const quint64 second = session.addPropertyListener(AudioSessionPropertyAudioRouteChange, {});
    // A listener of another property, there to show that the counts below go by property.
    session.addPropertyListener(0x766f6c75, {});
    EXPECT_NE(first, second);
    EXPECT_EQ(session.propertyListenerCount(AudioSessionPropertyAudioRouteChange), 2);

    session.removePropertyListener(first);
    // Removing a second time, or removing 0, changes nothing: the count goes from 2 to 1 and no
    // lower.
    session.removePropertyListener(first);
    session.removePropertyListener(0);
    EXPECT_EQ(session.propertyListenerCount(AudioSessionPropertyAudioRouteChange), 1);

    // A registration held across a reset never removes a later one.
    AudioSession::resetForTesting();
    session.initialize();
    session.addPropertyListener(AudioSessionPropertyAudioRouteChange, {});
    session.removePropertyListener(second);
    EXPECT_EQ(session.propertyListenerCount(AudioSessionPropertyAudioRouteChange), 1);
}

TEST_F(AudioSessionTest, CategoryIsSetOnlyToAKnownOne) {
    EXPECT_EQ(session.category(), AVAudioSessionCategorySoloAmbient);
    Error error;
    EXPECT_TRUE(session.setCategory(AVAudioSessionCategoryPlayback, &error));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayback);

    EXPECT_FALSE(session.setCategory(QStringLiteral("AVAudioSessionCategoryKaraoke"), &error));
    EXPECT_EQ(error, Error(AudioSessionErrorDomain, AudioSessionErrorUnknownCategory));
    // The error pointer may be left out, and a refused category leaves the one set before.
    EXPECT_FALSE(session.setCategory(QString()));
    EXPECT_EQ(session.category(), AVAudioSessionCategoryPlayback);
}

TEST_F(AudioSessionTest, EveryPlayerFollowsTheOutputVolume) {
    QObject observer;
    int told = 0;
    NotificationCenter::defaultCenter().addObserver(&observer,
                                                    AudioSessionOutputVolumeDidChangeNotification,
                                                    &session, [&](const Notification&) { ++told; });
    EXPECT_EQ(session.outputVolume(), 1.0f);
    // One player is made before the change and one after it: the first has to follow a change, the
    // second to start from it.
    const StreamingMediaPlayerController before;
    session.setOutputVolume(0.25f);
    const StreamingMediaPlayerController after;
    EXPECT_FLOAT_EQ(before.outputVolume(), 0.25f);
    EXPECT_FLOAT_EQ(after.outputVolume(), 0.25f);
    EXPECT_EQ(told, 1);

    // Kept inside 0-1; the same value or not a number tells nobody.
    session.setOutputVolume(0.25f);
    session.setOutputVolume(std::nanf(""));
    EXPECT_EQ(told, 1);
    // Held to 1, which differs from 0.25, so it counts as the second change; -1 then goes to 0 and
    // makes the third.
    session.setOutputVolume(3);
    EXPECT_EQ(session.outputVolume(), 1.0f);
    session.setOutputVolume(-1);
    EXPECT_EQ(session.outputVolume(), 0.0f);
    EXPECT_FLOAT_EQ(before.outputVolume(), 0.0f);
    EXPECT_EQ(told, 3);
}

} // namespace
