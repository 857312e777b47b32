/*
 * Checks that a volume slider and the shared audio session follow each other in both directions.
 * The session outlives a single test, so it is reset before and after to keep one test's volume
 * out of the next.
 */
#include "platform/media/VolumeView.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Slider.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(VolumeView, ShowsAndSetsTheOutputVolume) {
    AudioSession::resetForTesting();
    AudioSession& session = AudioSession::sharedInstance();
    session.setOutputVolume(0.5f);
    VolumeView view;
    view.resize(160, 30);
    view.show();
    Slider* slider = view.volumeSlider();
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(slider->accessibleName(), "Volume");

    // One arrow key press moves the slider by 0.05, so 0.5 becomes 0.55.
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_FLOAT_EQ(session.outputVolume(), 0.55f);
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_FLOAT_EQ(session.outputVolume(), 0.0f);

    session.setOutputVolume(0.8f);
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    AudioSession::resetForTesting();
}
