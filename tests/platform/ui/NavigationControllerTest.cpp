/*
 * Runs a navigation controller inside a real window and checks its stack, the order of lifecycle
 * calls, the slide between screens, the bar and the keyboard focus. Screens write their calls into
 * one shared log, which is compared as a single text. Animations follow a manual clock: a test
 * starts a transition, advances the clock part of the way to look at the middle, or by a full
 * second to see the end. Popped screens are deleted later, so tests send the deferred deletions
 * themselves.
 */
#include "platform/ui/NavigationController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        home = new LoggingViewController(QStringLiteral("home"), &log);
        home->setTitle(QStringLiteral("Home"));
        navigation = new NavigationController(home);
        window.setRootViewController(navigation);
        window.show();
        // Drops the calls home got while the window was being shown, so each test's log starts
        // with its own actions.
        log.clear();
    }

    void TearDown() override {
        // Deferred deletions are sent by hand so that popped screens go while the log they write
        // to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The title is the same as the name, and the log is shared with home, so calls to different
    // screens appear in their true order.
    LoggingViewController* make(const QString& name) {
        auto* controller = new LoggingViewController(name, &log);
        controller->setTitle(name);
        return controller;
    }

    // The clock and the log are declared ahead of the window. They are therefore built first and
    // destroyed last, and outlive whatever the window tears down.
    ManualTimeSource clock;
    QStringList log;
    Window window;
    LoggingViewController* home = nullptr;
    NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(Navigation, PushAndPopSendTheLifecycleInOrder) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        log.clear();
        // The mark the log adds to animated calls, so one expected list serves both rounds.
        const QString a = animated ? QStringLiteral("*") : QString();
        auto* details = make(QStringLiteral("details"));
        navigation->pushViewController(details, animated);
        EXPECT_EQ(navigation->topViewController(), details);
        EXPECT_EQ(details->navigationController(), navigation);
        // Longer than the transition, which the slide test finds finished after 0.35 s. Without
        // animation it changes nothing.
        clock.advance(1.0);
        // The new view is loaded first, then both screens hear what will happen, and only after
        // that what did. The leaving screen comes first in each pair.
        EXPECT_EQ(joined(log),
                  joined({"details.viewDidLoad", "home.willDisappear" + a, "details.willAppear" + a,
                          "home.didDisappear" + a, "details.didAppear" + a}));
        EXPECT_FALSE(home->view()->isVisible());
        EXPECT_EQ(
            details->view()->geometry(),
            navigation->view()->findChild<QWidget*>(QStringLiteral("navigationContent"))->rect());

        log.clear();
        // A QPointer turns null when its object is deleted, which is how the end of the test sees
        // the popped screen go.
        QPointer<ViewController> popped = navigation->popViewController(animated);
        EXPECT_EQ(popped, details);
        clock.advance(1.0);
        EXPECT_EQ(joined(log), joined({"details.willDisappear" + a, "home.willAppear" + a,
                                       "details.didDisappear" + a, "home.didAppear" + a}));
        EXPECT_EQ(navigation->viewControllers(), QList<ViewController*>{home});
        // A plain run of the event loop may leave deferred deletions waiting, so they are asked
        // for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popped.isNull()) << "a popped screen goes after its transition";
    }
}

TEST_F(Navigation, AnimatedPushSlidesTheNewScreenInFromTheRight) {
    auto* details = make(QStringLiteral("details"));
    navigation->pushViewController(details, true);
    // Part of the way through the slide: the new screen is neither at its start, one full width to
    // the right, nor at its end.
    clock.advance(0.15);
    const int width = details->view()->parentWidget()->width();
    EXPECT_GT(details->view()->x(), 0);
    EXPECT_LT(details->view()->x(), width);
    EXPECT_LT(home->view()->x(), 0) << "the screen underneath moves aside";
    // A screen still sliding in does not count as on screen; that changes once it arrives.
    EXPECT_FALSE(details->isOnScreen());
    // Makes 0.35 s in all, after which the slide has to be over.
    clock.advance(0.2);
    EXPECT_EQ(details->view()->x(), 0);
    EXPECT_TRUE(details->isOnScreen());
}

TEST_F(Navigation, APushDuringATransitionFinishesThatOneFirst) {
    auto* first = make(QStringLiteral("first"));
    auto* second = make(QStringLiteral("second"));
    navigation->pushViewController(first, true);
    // Pushed with the clock standing still, so the first slide is cut short by this call and not
    // by time.
    navigation->pushViewController(second, true);
    clock.advance(1.0);
    EXPECT_EQ(navigation->viewControllers(), (QList<ViewController*>{home, first, second}));
    // Both of the first transition's did calls come before the second screen is even loaded, so
    // the two transitions never interleave. The cut-short one still counts as animated.
    EXPECT_EQ(joined(log), joined({"first.viewDidLoad", "home.willDisappear*", "first.willAppear*",
                                   "home.didDisappear*", "first.didAppear*", "second.viewDidLoad",
                                   "first.willDisappear*", "second.willAppear*",
                                   "first.didDisappear*", "second.didAppear*"}));
}

TEST_F(Navigation, PopToRootSkipsTheScreensBetween) {
    auto* first = make(QStringLiteral("first"));
    auto* second = make(QStringLiteral("second"));
    navigation->pushViewController(first, false);
    navigation->pushViewController(second, false);
    log.clear();
    const QList<ViewController*> popped = navigation->popToRootViewController(false);
    // The popped screens are listed from the bottom of the stack up, without the root that stays.
    EXPECT_EQ(popped, (QList<ViewController*>{first, second}));
    EXPECT_EQ(navigation->topViewController(), home);
    // The middle screen was already hidden, so it gets no calls although it leaves the stack.
    EXPECT_EQ(joined(log), joined({"second.willDisappear", "home.willAppear", "second.didDisappear",
                                   "home.didAppear"}));
    // With only the root left there is nothing to pop: an empty list here, null from the single
    // pop below.
    EXPECT_TRUE(navigation->popToRootViewController(false).isEmpty());
    EXPECT_EQ(navigation->popViewController(false), nullptr) << "the root stays";
}

TEST_F(Navigation, AStackChangedOffScreenAppearsWithTheNavigation) {
    Window hidden;
    // A log of its own keeps the calls to the fixture's screens out of the comparison.
    QStringList order;
    auto* root = new LoggingViewController(QStringLiteral("root"), &order);
    auto* stack = new NavigationController(root);
    // The push asks for animation, but no window shows the stack yet. The calls therefore come
    // later, when it is shown, and without the mark.
    stack->pushViewController(new LoggingViewController(QStringLiteral("top"), &order), true);
    hidden.setRootViewController(stack);
    hidden.show();
    EXPECT_EQ(joined(order), joined({"top.viewDidLoad", "top.willAppear", "top.didAppear"}));
    EXPECT_FALSE(root->isViewLoaded()) << "only the top screen's view is made";
}

TEST_F(Navigation, BarShowsTheTopTitleItsButtonsAndAWayBack) {
    NavigationBar* bar = navigation->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Home"));
    EXPECT_EQ(bar->backButton(), nullptr);

    auto* details = make(QStringLiteral("Details"));
    int seasons = 0;
    auto* seasonButton = new BarButtonItem(QStringLiteral("Seasons"), [&seasons] { ++seasons; });
    seasonButton->setObjectName(QStringLiteral("seasonButton"));
    // Set before the push, so the bar has to read the item when the screen becomes the top one.
    details->navigationItem()->setRightBarButtonItem(seasonButton);
    navigation->pushViewController(details, false);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Details"));
    ASSERT_NE(bar->backButton(), nullptr);
    EXPECT_TRUE(bar->backButton()->isVisible());
    EXPECT_TRUE(bar->backButton()->text().contains(QStringLiteral("Home")));
    QAbstractButton* right = bar->buttonForItem(seasonButton);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->objectName(), QStringLiteral("seasonButton"));
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(seasons, 1);
    seasonButton->setEnabled(false);
    // The button is looked up again, so the test does not rely on the bar keeping the same one
    // after the item changes.
    QTest::mouseClick(bar->buttonForItem(seasonButton), Qt::LeftButton);
    EXPECT_EQ(seasons, 1) << "a disabled item does nothing";

    // The screen is already showing, so the bar has to follow later title changes and not just
    // read the title at the push.
    details->setTitle(QStringLiteral("Series"));
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Series"));

    auto* chooser = new QLabel(QStringLiteral("chooser"));
    details->navigationItem()->setLeftBarButtonItem(new BarButtonItem(chooser));
    EXPECT_EQ(chooser->parentWidget(), bar);
    EXPECT_EQ(bar->backButton(), nullptr) << "left items take the back button's place";
    // Removing the left item brings the back button back, which the click at the end of the test
    // needs.
    details->navigationItem()->setLeftBarButtonItem(nullptr);

    auto* custom = new QLabel(QStringLiteral("logo"));
    details->navigationItem()->setTitleView(custom);
    EXPECT_EQ(custom->parentWidget(), bar);
    // Asks whether the label would show if the bar did, so the answer does not depend on the
    // window.
    EXPECT_FALSE(bar->titleLabel()->isVisibleTo(bar));

    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    // Lets any transition the click started run to its end before the stack and the title are
    // read.
    clock.advance(1.0);
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Home"));
}

TEST_F(Navigation, BarHidesAndShowsWithTheContentFollowing) {
    QWidget* content = navigation->view()->findChild<QWidget*>(QStringLiteral("navigationContent"));
    const int full = navigation->view()->height();
    EXPECT_EQ(content->geometry().top(), NavigationBar::barHeight);

    navigation->setNavigationBarHidden(true, false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->navigationBar()->isVisible());
    // Without animation the content takes the whole height at once, with no step of the clock.
    EXPECT_EQ(content->geometry(), QRect(0, 0, navigation->view()->width(), full));

    navigation->setNavigationBarHidden(false, true);
    // Partway through the animation the content's top lies strictly between 0 and the bar's
    // height, so it moves along with the bar instead of jumping.
    clock.advance(0.1);
    EXPECT_GT(content->y(), 0);
    EXPECT_LT(content->y(), NavigationBar::barHeight);
    clock.advance(1.0);
    EXPECT_EQ(content->y(), NavigationBar::barHeight);
    EXPECT_TRUE(navigation->navigationBar()->isVisible());
}

TEST_F(Navigation, TheFocusGoesWithTheScreens) {
    QApplication::setActiveWindow(&window);
    // A widget has the keyboard focus only while its window is the active one, so the checks mean
    // nothing before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Beside the screens, a widget the focus would pass on to: the bar's back button.
    auto* homeButton = new QPushButton(QStringLiteral("Home"), home->view());
    homeButton->show();
    homeButton->setFocus();
    ASSERT_TRUE(homeButton->hasFocus());
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        auto* details = make(QStringLiteral("details"));
        navigation->pushViewController(details, animated);
        clock.advance(1.0);
        QWidget* focus = QApplication::focusWidget();
        // Focus may sit on the screen's view or on something inside it. With no focus at all
        // isAncestorOf gets null and returns false, so that fails too.
        EXPECT_TRUE(focus == details->view() || details->view()->isAncestorOf(focus))
            << "not " << (focus ? focus->metaObject()->className() : "nothing");
        navigation->popViewController(animated);
        clock.advance(1.0);
        focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == home->view() || home->view()->isAncestorOf(focus));
        // Puts the focus back inside home, so the animated round starts from the same state as the
        // first.
        homeButton->setFocus();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Navigation, BarLooksAsItIsTold) {
    NavigationBar* bar = navigation->navigationBar();
    bar->setTitleTextAttributes({QColor(Qt::red), std::nullopt});
    EXPECT_EQ(bar->titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    bar->setBarTintColor(QColor(0x20, 0x20, 0x20));
    // Grabbing paints the bar into an image. The pixel is taken near the corner to read the
    // background rather than the title.
    EXPECT_EQ(bar->grab().toImage().pixelColor(2, 2), QColor(0x20, 0x20, 0x20));
    QPixmap background(10, 10);
    background.fill(QColor(0, 0, 200));
    bar->setBackgroundImage(background);
    // The image covers the tint colour without replacing it: the colour shows again once the image
    // is taken away.
    EXPECT_EQ(bar->grab().toImage().pixelColor(2, 2), QColor(0, 0, 200));
    bar->setBackgroundImage(QPixmap());
    EXPECT_EQ(bar->grab().toImage().pixelColor(2, 2), QColor(0x20, 0x20, 0x20))
        << "a missing image shows the bar colour";

    // A pattern tint: tiled from the bar's top left, and gone again with a tint colour.
    QPixmap pattern(4, 4);
    pattern.fill(QColor(0, 120, 0));
    // Leaves a green tile with a red square in its top left quarter. The temporary painter ends
    // with the statement, so painting is finished before the pattern is used.
    QPainter(&pattern).fillRect(0, 0, 2, 2, QColor(200, 0, 0));
    bar->setBarTintPattern(pattern);
    const QImage patterned = bar->grab().toImage();
    // Tiles repeat every 4 pixels, so (4, 0) falls on (0, 0) of the tile, which is red, and (6, 2)
    // below falls on (2, 2), which is green. A stretched pattern would give red at both.
    EXPECT_EQ(patterned.pixelColor(4, 0), QColor(200, 0, 0));
    EXPECT_EQ(patterned.pixelColor(6, 2), QColor(0, 120, 0));
    bar->setBarTintColor(QColor(0x20, 0x20, 0x20));
    EXPECT_TRUE(bar->barTintPattern().isNull());
    // This pixel was green a moment ago, so the tint colour is what is painted now and not just
    // what is stored.
    EXPECT_EQ(bar->grab().toImage().pixelColor(6, 2), QColor(0x20, 0x20, 0x20));
}
