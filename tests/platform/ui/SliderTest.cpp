/*
 * Drives a slider by mouse, keys, direct calls and the accessibility interface, and checks its
 * value together with the order of the control events it sends. EventLog registers an action for
 * each event and lists the names as they arrive. The fixture turns a value into the point at the
 * centre of the thumb for that value, so a press can be aimed at the thumb or beside it. With a
 * width of 224 and a thumb of 24, the thumb travels 200 pixels for 100 units, or 2 pixels a unit.
 */
#include "platform/ui/Slider.h"

#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the control events it hears, by name.
struct EventLog {
    // The actions keep a pointer to this log, so it must stay where it was made. They are
    // registered for the target member and go when it does, which lets a log die before its
    // slider.
    explicit EventLog(Slider& slider) {
        const struct {
            ControlEvent event;
            const char* name;
        } events[] = {
            {ControlEvent::TouchDown, "down"},
            {ControlEvent::TouchDragInside, "drag"},
            {ControlEvent::TouchDragOutside, "dragOutside"},
            {ControlEvent::TouchUpInside, "up"},
            {ControlEvent::TouchUpOutside, "upOutside"},
            {ControlEvent::TouchCancel, "cancel"},
            {ControlEvent::ValueChanged, "value"},
        };
        for (const auto& entry : events) {
            const QString name = QString::fromLatin1(entry.name);
            slider.addTarget(&target, name, entry.event, [this, name] {
                // Drags that follow one another are written once, because their number depends on
                // how many moves arrive. Other events are written each time.
                if (names.isEmpty() || names.last() != name || name != u"drag")
                    names << name;
            });
        }
    }
    QObject target;
    QStringList names;
};

class SliderTest : public testing::Test {
protected:
    void SetUp() override {
        slider.resize(224, 30);
        slider.setMaximumValue(100);
        slider.show();
    }
    // Takes the thumb's place from the given value, not from the slider's current one, so it can
    // point to where the thumb is yet to go.
    QPoint atValue(float value) const {
        const QRectF bounds(slider.rect());
        return slider.thumbRectForBounds(bounds, slider.trackRectForBounds(bounds), value)
            .center()
            .toPoint();
    }
    Slider slider;
};

} // namespace

TEST_F(SliderTest, TheThumbTravelsTheTrackLessItsOwnWidth) {
    const QRectF bounds(slider.rect());
    const QRectF track = slider.trackRectForBounds(bounds);
    // The track is centred in the height: (30 - 4) / 2 = 13. The thumb is too, at (30 - 24) / 2 =
    // 3, and value 50 puts its left edge at half of 200.
    EXPECT_EQ(track, QRectF(0, 13, 224, 4));
    EXPECT_EQ(slider.thumbRectForBounds(bounds, track, 0), QRectF(0, 3, 24, 24));
    EXPECT_EQ(slider.thumbRectForBounds(bounds, track, 50), QRectF(100, 3, 24, 24));
    EXPECT_EQ(slider.thumbRectForBounds(bounds, track, 100), QRectF(200, 3, 24, 24));

    // Values stay inside the range, also when the range moves.
    slider.setValue(150);
    EXPECT_EQ(slider.value(), 100);
    slider.setMaximumValue(40);
    EXPECT_EQ(slider.value(), 40);
    // Not a number can't be clamped to the range, so the old value must stay.
    slider.setValue(std::nanf(""));
    EXPECT_EQ(slider.value(), 40);
    // A minimum above the maximum lifts the maximum with it, and the value of 40 follows to 60.
    slider.setMinimumValue(60);
    EXPECT_EQ(slider.maximumValue(), 60);
    EXPECT_EQ(slider.value(), 60);
}

TEST_F(SliderTest, ADragOfTheThumbTellsDownValueAndUp) {
    EventLog log(slider);
    // The press takes the thumb at its centre and leaves the value at 0, so "down" comes without
    // "value".
    QTest::mousePress(&slider, Qt::LeftButton, {}, atValue(0));
    EXPECT_TRUE(slider.isTracking());
    QTest::mouseMove(&slider, atValue(50));
    EXPECT_FLOAT_EQ(slider.value(), 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, atValue(50));
    EXPECT_FALSE(slider.isTracking());
    EXPECT_EQ(log.names, QStringList({"down", "value", "drag", "up"}));
}

TEST_F(SliderTest, APressBesideTheThumbPutsItThere) {
    EventLog log(slider);
    // The thumb sits at 0, so this press at x = 162 misses it. The value jumps first, and "value"
    // is therefore logged before "down".
    QTest::mousePress(&slider, Qt::LeftButton, {}, atValue(75));
    EXPECT_FLOAT_EQ(slider.value(), 75);
    // y = 200 is far below a slider 30 high, which makes the release an outside one.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(112, 200));
    EXPECT_EQ(log.names, QStringList({"value", "down", "upOutside"}));
}

TEST_F(SliderTest, ATouchThatIsCutOffIsCancelled) {
    EventLog log(slider);
    QTest::mousePress(&slider, Qt::LeftButton, {}, atValue(0));
    // Hiding the slider in mid-touch must end the touch with a cancel, as no release will follow.
    slider.hide();
    EXPECT_EQ(log.names, QStringList({"down", "cancel"}));
}

TEST_F(SliderTest, KeysMoveItAsAShortTouch) {
    EventLog log(slider);
    slider.setValue(50);
    slider.setKeyboardStep(10);
    const struct {
        Qt::Key key;
        float value;
    } cases[] = {
        {Qt::Key_Right, 60}, {Qt::Key_Left, 50}, {Qt::Key_PageUp, 100}, {Qt::Key_Down, 90},
        {Qt::Key_Home, 0},   {Qt::Key_End, 100}, {Qt::Key_Up, 100},     {Qt::Key_PageDown, 50},
    };
    // Each key starts from the value the one before it left: 50, 60, 50, 100, 90, 0, 100, 100 and
    // then 50. The order of the cases therefore matters.
    for (const auto& entry : cases) {
        log.names.clear();
        QTest::keyClick(&slider, entry.key);
        EXPECT_FLOAT_EQ(slider.value(), entry.value) << entry.key;
        // Up at 100 has nowhere to go: the short touch is still told, but no value change.
        const QStringList expected = slider.value() == 100 && entry.key == Qt::Key_Up
                                         ? QStringList({"down", "up"})
                                         : QStringList({"down", "value", "up"});
        EXPECT_EQ(log.names, expected) << entry.key;
    }
}

TEST_F(SliderTest, ATargetActionPairIsRegisteredOnceAndGoesWithItsTarget) {
    int calls = 0;
    const ControlEvents ends =
        ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside | ControlEvent::TouchCancel;
    // 448 is 64 + 128 + 256, one bit for each of the three events, so they can be joined and sent
    // as one set.
    EXPECT_EQ(unsigned(ends), 448u);
    {
        QObject target;
        // The same target and name count as one pair, so three registrations lead to one call.
        for (int i = 0; i < 3; ++i)
            slider.addTarget(&target, "stopped", ends, [&] { ++calls; });
        EXPECT_EQ(slider.actionsForTarget(&target, ControlEvent::TouchCancel),
                  QStringList({"stopped"}));
        slider.sendActionsForControlEvents(ControlEvent::TouchUpOutside);
        EXPECT_EQ(calls, 1);
    }
    // The target has left its scope and taken its action along; otherwise this would raise the
    // count.
    slider.sendActionsForControlEvents(ends);
    EXPECT_EQ(calls, 1);
}

TEST_F(SliderTest, AssistiveTechnologyReadsAndSetsItsValue) {
    slider.setAccessibleName("Seek");
    slider.setValue(25);
    // Qt keeps the interface in its own cache, so the test doesn't delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Seek");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->currentValue().toDouble(), 25);
    EXPECT_EQ(value->maximumValue().toDouble(), 100);
    // Made after the value is set to 25, so it hears only the change made through the interface.
    EventLog log(slider);
    value->setCurrentValue(40.0);
    EXPECT_FLOAT_EQ(slider.value(), 40);
    EXPECT_EQ(log.names, QStringList({"down", "value", "up"}));
}
