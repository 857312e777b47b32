/*
 * Checks how a scroll view limits, moves and animates its content offset. The view is 200 high and
 * its content 900, so the offset runs from 0 to 700 unless a test changes either size. Direct
 * calls, the wheel, drags and animations all act on that one offset, which the tests read back.
 * The animation is stepped with a manual clock, while the drag test waits on the event loop.
 */
#include "platform/ui/ScrollView.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class ScrollViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(300, 200);
        // A content width of 1 is less than the view's 300, so nothing can move sideways and the
        // content view is widened to fill the view.
        view.setContentSize({1.0, 900});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Angles are in eighths of a degree, so 120 is one 15-degree notch; a negative y scrolls down.
    void wheel(QPoint angle) {
        const QPointF at(150, 100);
        QWheelEvent event(at, view.mapToGlobal(at), {}, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }

    // Declared before the view, so it is made first and outlives it.
    ManualTimeSource clock;
    ScrollView view;
};

} // namespace

TEST_F(ScrollViewFixture, TheOffsetStaysWithinTheContent) {
    view.setContentOffset({50, 400});
    EXPECT_EQ(view.contentOffset(), QPointF(0, 400));
    EXPECT_EQ(view.contentView()->geometry(), QRect(0, -400, 300, 900));

    view.setContentOffset({0, 5000});
    EXPECT_EQ(view.contentOffset(), QPointF(0, 700));
    view.setContentOffset({0, -20});
    EXPECT_EQ(view.contentOffset(), QPointF(0, 0));

    // The limit shrinks with the content to 500 - 200 = 300. A view of 600 is then taller than the
    // content, which leaves only offset 0.
    view.setContentOffset({0, 700});
    view.setContentSize({1.0, 500});
    EXPECT_EQ(view.contentOffset(), QPointF(0, 300));
    view.resize(300, 600);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 0));
    EXPECT_EQ(view.contentView()->size(), QSize(300, 600));
}

TEST_F(ScrollViewFixture, ScrollsARectangleIntoViewByTheLeastMovement) {
    view.scrollRectToVisible({0, 500, 100, 50}, false);
    // The rectangle ends at 550, and 550 - 200 = 350 just brings its lower edge into view. The
    // next one, 400 to 450, is already visible and moves nothing.
    EXPECT_EQ(view.contentOffset(), QPointF(0, 350));
    view.scrollRectToVisible({0, 400, 100, 50}, false);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 350));
    view.scrollRectToVisible({0, 100, 100, 50}, false);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 100));
    // Larger than the view: its start.
    view.scrollRectToVisible({0, 600, 100, 250}, false);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 600));
}

TEST_F(ScrollViewFixture, AnimatesOnThePlatformClockAndReportsTheEnd) {
    QSignalSpy ended(&view, &ScrollView::didEndScrolling);
    QSignalSpy scrolled(&view, &ScrollView::didScroll);

    view.setContentOffset({0, 300}, true);
    EXPECT_TRUE(view.isAnimatingScroll());
    clock.advance(0.15);
    EXPECT_GT(view.contentOffset().y(), 0);
    EXPECT_LT(view.contentOffset().y(), 300);
    // 0.35 seconds have now passed in all, enough for the animation to end.
    clock.advance(0.2);

    EXPECT_EQ(view.contentOffset(), QPointF(0, 300));
    EXPECT_FALSE(view.isAnimatingScroll());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_GE(scrolled.size(), 5);
}

TEST_F(ScrollViewFixture, TheWheelScrollsWhatCanMoveAndPassesTheRestOn) {
    wheel({0, -120});
    // With a setting of three lines, one notch moves 60 pixels.
    EXPECT_EQ(view.contentOffset(), QPointF(0, QApplication::wheelScrollLines() * 20));

    // Content that only moves sideways takes the vertical wheel sideways.
    view.setContentSize({1200, 200});
    view.setContentOffset({0, 0});
    wheel({0, -120});
    EXPECT_EQ(view.contentOffset(), QPointF(QApplication::wheelScrollLines() * 20, 0));
}

TEST_F(ScrollViewFixture, ADragMovesTheContentUnlessScrollingIsOff) {
    view.setScrollEnabled(false);
    PointerInput::drag(&view, {150, 180}, {150, 20});
    spinEventLoop(100);
    EXPECT_EQ(view.contentOffset(), QPointF(0, 0));

    view.setScrollEnabled(true);
    QSignalSpy began(&view, &ScrollView::willBeginDragging);
    PointerInput::drag(&view, {150, 180}, {150, 20});
    EXPECT_TRUE(waitFor([&] { return view.contentOffset().y() > 100; }));
    EXPECT_EQ(began.size(), 1);
    // The content may glide on after the release, so it is stopped before the test ends.
    view.stopScrolling();
    EXPECT_TRUE(waitFor([&] { return !view.isDecelerating(); }));
}
