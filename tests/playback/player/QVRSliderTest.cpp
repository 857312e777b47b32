/*
 * Pins down the arithmetic of the seek bar: where the buffer bar lies, how large the buffered
 * share is and what a touch does. The share is worked out by the screen's bufferedShare() and
 * handed to the slider, whose bufferRect() turns it into a rectangle next to the thumb. The first
 * two tests call these static functions with plain numbers, including NaN, infinity and zero
 * lengths. The others use a shown slider to see that the view follows the same numbers.
 */
#include "playback/QVRSlider.h"
#include "playback/QVRPlayerViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include "tests/support/QtPrinters.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

// The bar starts one point inside the thumb's right edge, 24 - 1 = 23, so no gap shows. Its width
// is share × (1 - value / maximum) × 201: for 0.5 at 72 of 144 that is 50.25. What would reach
// past the track's end at 224 is cut, so from 123 at most 101 remain.
TEST(QVRSlider, TheBufferBarStartsInsideTheThumbAndStaysInsideTheTrack) {
    // A 224 wide track with a 24 wide thumb: 201 usable points.
    const QRectF track(0, 13, 224, 4);
    const QRectF thumbAt0(0, 3, 24, 24);
    const QRectF thumbAt100(100, 3, 24, 24);
    const QRectF thumbAtEnd(200, 3, 24, 24);
    struct Case {
        const char* name;
        QRectF thumb;
        float progress;
        float value;
        float maximum;
        QRectF expected;
    };
    // Two kinds of nothing: a share that is zero, negative or not finite gives an empty rectangle,
    // while a useless maximum or a value at or past it gives a bar of width 0 at the thumb.
    const Case cases[] = {
        {"nothing buffered: none", thumbAt0, 0, 0, 144, {}},
        {"all buffered from the start", thumbAt0, 1, 0, 144, {23, 13, 201, 4}},
        {"half of the rest, from the middle", thumbAt100, 0.5f, 72, 144, {123, 13, 50.25, 4}},
        {"too far: cut at the end of the track", thumbAt100, 1, 0, 144, {123, 13, 101, 4}},
        {"at the end: no width", thumbAtEnd, 0.5f, 144, 144, {223, 13, 0, 4}},
        {"a share over 1 counts as 1", thumbAt0, 7, 0, 144, {23, 13, 201, 4}},
        {"a negative share: none", thumbAt0, -0.5f, 0, 144, {}},
        {"not a number: none", thumbAt0, kNaN, 0, 144, {}},
        {"an infinite share: none", thumbAt0, kInfinity, 0, 144, {}},
        {"no duration (live or unknown): no width", thumbAt0, 0.5f, 10, 0, {23, 13, 0, 4}},
        {"an unknown maximum: no width", thumbAt0, 0.5f, 10, kNaN, {23, 13, 0, 4}},
        {"a value past the maximum: no width", thumbAtEnd, 0.5f, 200, 144, {223, 13, 0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF rect = QVRSlider::bufferRect(track, c.thumb, c.progress, c.value, c.maximum);
        EXPECT_EQ(rect, c.expected) << rect.x() << "," << rect.width();
        // An infinite width would pass the comparison with 0, so finiteness is asked separately.
        EXPECT_TRUE(std::isfinite(rect.width()) && rect.width() >= 0);
        EXPECT_LE(rect.right(), track.right());
    }
}

// The share is (playable - current) / (maximum - current), held between 0 and 1: (94 - 44) / (144
// - 44) = 0.5. At the very end this would be 0 / 0, and the answer has to be 0 instead of NaN.
TEST(QVRSlider, TheBufferedShareIsThePartOfTheRestThatIsBuffered) {
    struct Case {
        const char* name;
        float maximum;
        float current;
        float playable;
        float expected;
    };
    const Case cases[] = {
        {"half of the rest", 144, 44, 94, 0.5f},
        {"all of it", 144, 44, 144, 1},
        {"past the end counts as all", 144, 44, 200, 1},
        {"behind the position: none", 144, 44, 30, 0},
        {"at the end: none", 144, 144, 144, 0},
        {"no maximum (a seek, a live item): none", 0, 44, 94, 0},
        {"not a number: none", kNaN, 44, 94, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(QVRPlayerViewController::bufferedShare(c.maximum, c.current, c.playable),
                        c.expected);
    }
}

TEST(QVRSlider, AZeroProgressHidesTheBarAndKeepsItsPlace) {
    QVRSlider slider;
    slider.resize(224, 30);
    slider.setMaximumValue(144);
    // A child of a hidden widget never counts as visible, so the slider is shown before the bar is
    // asked.
    slider.show();
    EXPECT_TRUE(slider.bufferView()->isHidden());
    EXPECT_EQ(slider.bufferView()->backgroundColor(), QColor("#c9c9c9"));
    slider.setProgress(1);
    EXPECT_TRUE(slider.bufferView()->isVisible());
    const QRect placed = slider.bufferView()->geometry();
    EXPECT_EQ(placed.left(), 23);
    // QRect's right edge is left + width - 1, here 23 + 201 - 1 = 223.
    EXPECT_EQ(placed.right(), 223);
    slider.setProgress(0);
    EXPECT_TRUE(slider.bufferView()->isHidden());
    EXPECT_EQ(slider.bufferView()->geometry(), placed);
    slider.setValue(72);
    slider.setProgress(0.5f);
    EXPECT_TRUE(slider.bufferView()->isVisible());
    // Half of 144 puts the thumb at 100, and its right edge less one is 123.
    EXPECT_EQ(slider.bufferView()->geometry().left(), 123);
}

TEST(QVRSlider, ATouchMovesTheThumbThereAndTellsOnce) {
    QObject observer;
    int told = 0;
    // Starts at a value the click cannot produce, so a missing notification is not mistaken for a
    // right one.
    float valueWhenTold = -1;
    QVRSlider slider;
    slider.resize(300, 30);
    slider.setMaximumValue(3600);
    slider.show();
    NotificationCenter::defaultCenter().addObserver(&observer, QVRSliderTouchThumbImageDown,
                                                    nullptr, [&](const Notification& n) {
                                                        EXPECT_EQ(n.object, nullptr);
                                                        EXPECT_TRUE(n.userInfo.isEmpty());
                                                        ++told;
                                                        // Read inside the callback, because only there can
                                                        // it be seen whether the slider had already moved.
                                                        valueWhenTold = slider.value();
                                                    });
    // Press and release together: the middle of 300 is half of 3600, and the release must not send
    // a second notification.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(valueWhenTold, 1800) << "the thumb jumps before the word goes out";
    EXPECT_FLOAT_EQ(slider.value(), 1800);
}
