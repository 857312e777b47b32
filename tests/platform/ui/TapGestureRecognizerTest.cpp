/*
 * Sends mouse and touch input to a panel inside a scroll view and counts the signals of the tap
 * recognizer attached to that panel. The input goes to the label, the panel or the button, to show
 * which presses reach the recognizer and which a child keeps. Drags have to end the tap and still
 * scroll the content, so the recognizer and the scroll view must share the same press.
 */
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include "tests/support/PointerInput.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A scroll view with a tappable panel of a label and a button in its content.
class TapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scrollView.resize(300, 200);
        // Wider than the view but just as high, so there is room to scroll sideways only.
        scrollView.setContentSize({1200, 200});
        panel = new View(scrollView.contentView());
        panel->setObjectName("panel");
        panel->setGeometry(20, 20, 200, 120);
        label = new Label("Episode", panel);
        // The label shares the panel's origin, so a point in the label has the same coordinates in
        // the panel, where taps are reported.
        label->setGeometry(0, 0, 200, 60);
        button = new Button(panel);
        button->setTitle("Play");
        button->setGeometry(0, 80, 100, 40);
        recognizer = new TapGestureRecognizer(panel);
        scrollView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrollView));
    }

    // Owns the widgets below through Qt's parent links; the raw pointers are never deleted by
    // hand.
    ScrollView scrollView;
    View* panel = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    TapGestureRecognizer* recognizer = nullptr;
};

} // namespace

TEST_F(TapFixture, ATapOnTheViewOrAChildThatTakesNoPressIsRecognised) {
    QSignalSpy began(recognizer, &TapGestureRecognizer::began);
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);

    PointerInput::tap(label, {50, 30});
    // At y 70 this lies between the label, which ends at 60, and the button, which starts at 80,
    // so it hits the panel itself.
    PointerInput::tap(panel, {150, 70});

    ASSERT_EQ(tapped.size(), 2);
    EXPECT_EQ(began.size(), 2);
    EXPECT_EQ(tapped.at(0).at(0).toPointF().toPoint(), QPoint(50, 30));
    EXPECT_EQ(tapped.at(1).at(0).toPointF().toPoint(), QPoint(150, 70));
}

TEST_F(TapFixture, ATouchIsRecognisedLikeTheMouse) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);

    PointerInput::touchTap(label, {40, 20});

    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.at(0).at(0).toPointF().toPoint(), QPoint(40, 20));
}

TEST_F(TapFixture, ADragIsNoTapAndStillScrollsTheViewBeneath) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);
    QSignalSpy cancelled(recognizer, &TapGestureRecognizer::cancelled);

    PointerInput::drag(label, {150, 30}, {40, 30});

    EXPECT_EQ(tapped.size(), 0);
    EXPECT_EQ(cancelled.size(), 1);
    // The scroller moves the content on its own frames.
    EXPECT_TRUE(waitFor([&] { return scrollView.contentOffset().x() > 50; }));
    // Ends the scroller's motion before the fixture is torn down.
    scrollView.stopScrolling();
}

TEST_F(TapFixture, AFingerDragIsNoTapEither) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);

    PointerInput::touchDrag(label, {150, 30}, {40, 30});

    EXPECT_EQ(tapped.size(), 0);
    // The scroller moves the content on its own frames.
    EXPECT_TRUE(waitFor([&] { return scrollView.contentOffset().x() > 50; }));
    scrollView.stopScrolling();
}

TEST_F(TapFixture, AMovementWithinTheAllowanceIsStillATap) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);
    recognizer->setAllowableMovement(8);

    // Moves about 5.8 away, within the allowance of 8. The second drag moves 10 and must not
    // count, which leaves one tap.
    PointerInput::drag(label, {50, 30}, {55, 33}, 2);
    PointerInput::drag(label, {50, 30}, {60, 30}, 2);

    EXPECT_EQ(tapped.size(), 1);
}

TEST_F(TapFixture, AButtonInsideKeepsItsTap) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);
    QSignalSpy buttonTapped(button, &Button::tapped);

    PointerInput::tap(button, {50, 20});

    EXPECT_EQ(buttonTapped.size(), 1);
    EXPECT_EQ(tapped.size(), 0);
}

TEST_F(TapFixture, ADisabledRecognizerOrAHiddenViewReportsNothing) {
    QSignalSpy tapped(recognizer, &TapGestureRecognizer::tapped);
    QSignalSpy cancelled(recognizer, &TapGestureRecognizer::cancelled);

    recognizer->setEnabled(false);
    PointerInput::tap(label, {50, 30});
    recognizer->setEnabled(true);
    // The view disappears in the middle of a press, so the recognizer has to give up the tap it
    // had begun.
    PointerInput::press(label, {50, 30});
    panel->hide();
    // The same spot as the press, panel origin (20, 20) plus (50, 30), sent to the scroll view
    // because the panel is hidden by now.
    PointerInput::release(&scrollView, {70, 50});

    EXPECT_EQ(tapped.size(), 0);
    EXPECT_EQ(cancelled.size(), 1);
}
