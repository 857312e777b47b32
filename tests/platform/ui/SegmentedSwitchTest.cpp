/*
 * Checks a switch of two buttons: a tap on either side is reported with the button tapped, the two
 * share the width equally, and the tint appears on the selected side.
 */
#include "platform/ui/SegmentedSwitch.h"
#include "platform/ui/Button.h"

#include "tests/support/PointerInput.h"
#include "tests/support/TestImages.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(SegmentedSwitch, ReportsTheTappedSideAndDrawsTheSelectedOneInTheTint) {
    SegmentedSwitch control;
    control.resize(240, 36);
    control.setTintColor(QColor(0xe9, 0x08, 0x00));
    control.leftButton()->setTitle("Most watched");
    control.rightButton()->setTitle("Latest");
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QSignalSpy tapped(&control, &SegmentedSwitch::buttonTapped);

    // The point is in the button's own coordinates, the middle of a half 120 wide and 36 high.
    PointerInput::tap(control.rightButton(), {60, 18});
    PointerInput::tap(control.leftButton(), {60, 18});

    ASSERT_EQ(tapped.size(), 2);
    EXPECT_EQ(tapped.at(0).at(0).value<Button*>(), control.rightButton());
    EXPECT_EQ(tapped.at(1).at(0).value<Button*>(), control.leftButton());
    EXPECT_EQ(control.rightButton()->geometry(), QRect(120, 0, 120, 36));

    control.rightButton()->setSelected(true);
    const QPixmap drawn = control.grab();
    // x = 230 falls in the right half, 120 to 239, and x = 10 in the left one.
    EXPECT_EQ(TestImages::colorAt(drawn, {230, 30}).rgb(), QColor(0xe9, 0x08, 0x00).rgb());
    EXPECT_NE(TestImages::colorAt(drawn, {10, 30}).rgb(), QColor(0xe9, 0x08, 0x00).rgb());
}
