/*
 * Presses widgets of one window with the mouse and with synthetic fingers, and checks that a
 * pressed exclusive view shuts the others out until its press ends. The fixture lays out the views
 * and gathers button clicks by name in a shared list, while the touch view and the panel count
 * what reaches them. The tests press one view, try the touch view with a second finger, release,
 * and compare those counters. They also cover the limits of a hold: ordinary views, other windows,
 * a view hidden while pressed and a release that never arrives.
 */
#include "platform/ui/ExclusiveTouch.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A view that takes touches itself, as a scroller or a web view does, and counts the sequences it
// was given.
class TouchView : public QWidget {
public:
    explicit TouchView(QWidget* parent)
        : QWidget(parent) {
        // Qt delivers touch events only to widgets with this attribute. Without it begun would
        // stay at 0 and the checks for a blocked touch would pass for the wrong reason.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }
    int begun = 0;

protected:
    bool event(QEvent* event) override {
        // Only the begin is counted, so a press, move and release of one finger add 1 together.
        if (event->type() == QEvent::TouchBegin)
            ++begun;
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate ||
            event->type() == QEvent::TouchEnd) {
            // Accepting the begin makes this widget the target for the rest of the sequence. An
            // ignored one would be offered to the parent.
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};

// What an alert over the window does: it keeps the presses and releases from the widgets.
class InputHolder : public QObject {
protected:
    // Returning true stops the event before the watched widget sees it. Objects that are not
    // widgets are let through, so window-level input still enters Qt and only its delivery to
    // widgets is cut off.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched->isWidgetType() && (event->type() == QEvent::MouseButtonPress ||
                                           event->type() == QEvent::MouseButtonRelease);
    }
};

// Takes the presses its children let go, as a scroll view does.
class PressedView : public View {
public:
    using View::View;
    int presses = 0;

protected:
    // Reached for a press on the panel itself or one that a child ignored. Accepting it ends its
    // way up, so one press is counted once.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

QPoint centre(const QWidget* widget) {
    return widget->rect().center();
}

class Exclusive : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        // The widget must be a button, since the cast gives null for anything else. The lambda
        // keeps the bare name pointer, so names have to be string literals or live as long as the
        // button.
        auto place = [this](QWidget* widget, int x, int y, const char* name) {
            widget->setGeometry(x, y, 120, 60);
            widget->setObjectName(QString::fromLatin1(name));
            QObject::connect(qobject_cast<QAbstractButton*>(widget), &QAbstractButton::clicked,
                             [this, name] { taps.append(QString::fromLatin1(name)); });
        };
        exclusive = new Button(&window);
        place(exclusive, 10, 10, "exclusive");
        ExclusiveTouch::setExclusiveTouch(exclusive);
        plain = new Button(&window);
        place(plain, 140, 10, "plain");
        touchView = new TouchView(&window);
        touchView->setGeometry(270, 10, 120, 60);
        // A panel whose children each hold the touch: a button, and a card with a text on it.
        panel = new PressedView(&window);
        panel->setGeometry(10, 100, 260, 80);
        first = new Button(panel);
        place(first, 0, 10, "first");
        card = new View(panel);
        card->setGeometry(130, 10, 120, 60);
        card->setObjectName(QStringLiteral("card"));
        cardText = new QLabel(QStringLiteral("text"), card);
        cardText->setGeometry(10, 10, 100, 40);
        // Runs once the button and the card are in the panel. The label is a grandchild, and the
        // card case below expects the card, not the label, to be the holder.
        ExclusiveTouch::setExclusiveTouchForSubviews(panel);
        window.show();
        // Input is sent to a window that is really on screen, so a test does not start before it
        // is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Runs before the members are destroyed, so events still queued are delivered while the window
    // and its children exist.
    void TearDown() override { QCoreApplication::processEvents(); }

    // Parent of all the widgets below, directly or through the panel, so it deletes them and the
    // raw pointers need no cleanup.
    QWidget window;
    Button* exclusive = nullptr;
    Button* plain = nullptr;
    TouchView* touchView = nullptr;
    PressedView* panel = nullptr;
    Button* first = nullptr;
    View* card = nullptr;
    QLabel* cardText = nullptr;
    QStringList taps;
};

} // namespace

TEST_F(Exclusive, WhileAnExclusiveViewIsHeldNoOtherViewOfTheWindowGetsAPress) {
    using PointerInput::Fingers;
    const struct {
        // Each row pairs a way to press with its matching release. Mouse rows ignore the Fingers
        // argument; finger rows use id 0, which leaves other ids free for the second finger.
        const char* name;
        // Holds one view, and lets go of it.
        std::function<void(Fingers&)> hold, letGo;
        const char* holder;
        QStringList tapsAfter;
        int panelPresses;
    } holds[] = {
        {"the mouse on the exclusive button",
         [&](Fingers&) { PointerInput::press(exclusive, centre(exclusive)); },
         [&](Fingers&) { PointerInput::release(exclusive, centre(exclusive)); },
         "exclusive",
         {"exclusive"},
         0},
        {"a finger on the exclusive button",
         [&](Fingers& fingers) { fingers.press(0, exclusive, centre(exclusive)); },
         [&](Fingers& fingers) { fingers.release(0, exclusive, centre(exclusive)); },
         "exclusive",
         {"exclusive"},
         0},
        {"the mouse on a button of a panel whose children are exclusive",
         [&](Fingers&) { PointerInput::press(first, centre(first)); },
         [&](Fingers&) { PointerInput::release(first, centre(first)); },
         "first",
         {"first"},
         0},
        {"a finger on the text of a card that is exclusive",
         [&](Fingers& fingers) { fingers.press(0, cardText, centre(cardText)); },
         [&](Fingers& fingers) { fingers.release(0, cardText, centre(cardText)); },
         "card",
         {},
         1},
    };
    // SetUp runs once for the whole table, so the counters are cleared for each row.
    for (const auto& c : holds) {
        SCOPED_TRACE(c.name);
        taps.clear();
        touchView->begun = 0;
        panel->presses = 0;
        Fingers fingers(&window);
        c.hold(fingers);
        // Stops the test here on null, because the next line reads through the pointer.
        ASSERT_NE(ExclusiveTouch::holderIn(&window), nullptr);
        EXPECT_EQ(ExclusiveTouch::holderIn(&window)->objectName(), QString::fromLatin1(c.holder));
        // A finger on a view that takes touches, put down and lifted meanwhile.
        fingers.press(1, touchView, centre(touchView));
        // The full sequence is sent, so a touch let in late, at the move or the release, would be
        // noticed too.
        fingers.move(1, touchView, centre(touchView) + QPoint(5, 0));
        fingers.release(1, touchView, centre(touchView));
        EXPECT_EQ(touchView->begun, 0);
        c.letGo(fingers);
        EXPECT_EQ(taps, c.tapsAfter) << "the held view keeps its own tap, and nothing else tapped";
        // A button accepts its press, which leaves the panel at 0. The label and the card both let
        // theirs go, so the panel gets exactly 1.
        EXPECT_EQ(panel->presses, c.panelPresses)
            << "a press the held view lets go reaches its parent";
        EXPECT_EQ(ExclusiveTouch::holderIn(&window), nullptr);

        // Once it is let go, the others take touches again.
        fingers.press(3, touchView, centre(touchView));
        fingers.release(3, touchView, centre(touchView));
        // The blocked finger added nothing, so this new one brings the count from 0 to 1.
        EXPECT_EQ(touchView->begun, 1);
    }
}

// The counterpart of the test above: the same second finger during a press on the ordinary button
// gets through, and the button still taps.
TEST_F(Exclusive, AViewThatIsNotExclusiveHoldsNothing) {
    PointerInput::Fingers fingers(&window);
    PointerInput::press(plain, centre(plain));
    fingers.press(1, touchView, centre(touchView));
    fingers.release(1, touchView, centre(touchView));
    PointerInput::release(plain, centre(plain));
    EXPECT_EQ(touchView->begun, 1);
    EXPECT_EQ(taps, QStringList{"plain"});
}

TEST_F(Exclusive, AHoldEndsWithItsViewAndOutsideTheWindow) {
    PointerInput::Fingers fingers(&window);
    PointerInput::press(exclusive, centre(exclusive));
    ASSERT_EQ(ExclusiveTouch::holderIn(&window), exclusive);

    // Another window is not held.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    auto* otherTouch = new TouchView(&elsewhere);
    otherTouch->setGeometry(0, 0, 200, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    PointerInput::touchTap(otherTouch, centre(otherTouch));
    EXPECT_EQ(otherTouch->begun, 1);

    // A held view that goes away while pressed holds nothing more.
    exclusive->hide();
    fingers.press(1, touchView, centre(touchView));
    fingers.release(1, touchView, centre(touchView));
    EXPECT_EQ(touchView->begun, 1);
    // The hidden button covered x 10 to 129 and y 10 to 69, so this point lies where it was. The
    // release goes to the window and must not count as a tap.
    PointerInput::release(&window, QPoint(70, 40));
    EXPECT_TRUE(taps.isEmpty());

    // A release that a filter keeps from the held view ends the hold all the same.
    exclusive->show();
    PointerInput::press(exclusive, centre(exclusive));
    ASSERT_EQ(ExclusiveTouch::holderIn(&window), exclusive);
    {
        InputHolder alert;
        // The filter installed last on the application runs first, so filters installed there
        // earlier do not see this release either.
        qApp->installEventFilter(&alert);
        PointerInput::release(exclusive, centre(exclusive));
    }
    // The filter is destroyed with its block, which also uninstalls it, so the tap that follows is
    // delivered normally.
    EXPECT_EQ(ExclusiveTouch::holderIn(&window), nullptr);
    PointerInput::touchTap(touchView, centre(touchView));
    EXPECT_EQ(touchView->begun, 2);
}
