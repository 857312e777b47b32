/*
 * Follows view controllers through loading, appearing, rotating and being destroyed.
 * LoggingViewController counts its callbacks and, when given a list, writes them there, so tests
 * can compare the whole order of events. A window drives most of them: showing, hiding, resizing
 * it or replacing its root is what makes the callbacks run. The remaining tests cover titles,
 * constraint passes and the links between parent and child, and a last one the device's version
 * numbers.
 */
#include "platform/ui/ViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ViewController, MakesItsViewOnFirstUseAndLoadsItOnce) {
    // No log is passed because this test needs just the counters.
    LoggingViewController controller(QStringLiteral("screen"), nullptr);
    EXPECT_FALSE(controller.isViewLoaded());
    EXPECT_EQ(controller.viewDidLoadCount, 0);

    QWidget* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(controller.isViewLoaded());
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.viewDidLoadCount, 1);
    EXPECT_EQ(view->objectName(), QStringLiteral("screen"));

    QPointer<QWidget> guarded = view;
    {
        LoggingViewController gone(QStringLiteral("gone"), nullptr);
        // The pointer now watches the second controller's view. QPointer turns null when its
        // object is destroyed, here at the end of the block.
        guarded = gone.view();
    }
    EXPECT_TRUE(guarded.isNull()) << "the view goes with its controller";
}

TEST(ViewController, TitleAlsoTitlesItsBarItems) {
    ViewController controller;
    controller.setTitle(QStringLiteral("Home"));
    EXPECT_EQ(controller.title(), QStringLiteral("Home"));
    EXPECT_EQ(controller.navigationItem()->title(), QStringLiteral("Home"));
    EXPECT_EQ(controller.tabBarItem()->title(), QStringLiteral("Home"));
}

TEST(ViewController, ConstraintUpdatesAreCoalescedIntoOnePass) {
    LoggingViewController controller(QStringLiteral("screen"), nullptr);
    controller.setNeedsUpdateConstraints();
    controller.setNeedsUpdateConstraints();
    controller.setNeedsUpdateConstraints();
    EXPECT_EQ(controller.updateConstraintsCount, 0) << "the pass waits for the event loop";
    // The three requests above left one pass waiting in the event loop. The second round shows
    // that it doesn't repeat itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.updateConstraintsCount, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.updateConstraintsCount, 1);

    controller.setNeedsUpdateConstraints();
    // Runs the pass at once and uses up the request, so the event loop finds nothing to do later
    // and the count stays at 2.
    controller.updateConstraintsIfNeeded();
    EXPECT_EQ(controller.updateConstraintsCount, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.updateConstraintsCount, 2) << "nothing left to do after the direct pass";
}

TEST(ViewController, ShowingAndHidingTheWindowMakesTheRootAppearAndDisappear) {
    QStringList log;
    Window window;
    // Allocated with new and not deleted here, because the window takes over its root.
    auto* root = new LoggingViewController(QStringLiteral("root"), &log);
    window.setRootViewController(root);
    EXPECT_EQ(window.rootViewController(), root);
    EXPECT_EQ(root->view()->window(), &window);
    EXPECT_FALSE(root->isOnScreen());

    window.show();
    EXPECT_TRUE(root->isOnScreen());
    window.hide();
    EXPECT_FALSE(root->isOnScreen());
    // Being the root of a hidden window loads the view but doesn't make it appear; the four later
    // entries come from show and hide.
    EXPECT_EQ(joined(log),
              joined(QStringList({"root.viewDidLoad", "root.willAppear", "root.didAppear",
                                  "root.willDisappear", "root.didDisappear"})));
}

TEST(ViewController, ReplacingTheRootOfAShownWindowSwapsWhatAppears) {
    QStringList log;
    Window window;
    window.setRootViewController(new LoggingViewController(QStringLiteral("first"), &log));
    window.show();
    // Drops the loading and appearing of the first root, so the list holds the swap alone.
    log.clear();
    // Shows whether the window destroys the old root when it gets a new one.
    QPointer<ViewController> first = window.rootViewController();

    window.setRootViewController(new LoggingViewController(QStringLiteral("second"), &log));
    EXPECT_TRUE(first.isNull());
    // The old root has fully disappeared before the view of the new one is even loaded.
    EXPECT_EQ(joined(log),
              joined(QStringList({"first.willDisappear", "first.didDisappear", "second.viewDidLoad",
                                  "second.willAppear", "second.didAppear"})));
}

TEST(ViewController, RotationFollowsTheWindowsAspect) {
    QStringList log;
    Window window;
    auto* root = new LoggingViewController(QStringLiteral("root"), &log);
    window.setRootViewController(root);
    window.show();
    EXPECT_EQ(window.size(), QSize(1024, 768));
    EXPECT_TRUE(isLandscape(root->interfaceOrientation()));

    // One resize with the orientation it leads to and the total of rotations so far, not those of
    // this step. From 768x1024 to 700x1000 the total stays at 1, as both are portrait; going from
    // 1280x800 to the square 800x800 raises it from 2 to 3.
    struct Step {
        QSize size;
        bool portrait;
        qsizetype rotations;
    };
    // Only a change of aspect is a rotation; a square window counts as portrait.
    const Step steps[] = {
        {{768, 1024}, true, 1},  {{700, 1000}, true, 1}, {{1024, 768}, false, 2},
        {{1280, 800}, false, 2}, {{800, 800}, true, 3},
    };
    for (const Step& step : steps) {
        window.resize(step.size);
        EXPECT_EQ(isPortrait(root->interfaceOrientation()), step.portrait) << step.size.width();
        EXPECT_EQ(isPortrait(window.interfaceOrientation()), step.portrait);
        // Has to stop the test on a mismatch, because last() must not be called on an empty list.
        ASSERT_EQ(root->rotations.size(), step.rotations) << step.size.width();
        EXPECT_EQ(isPortrait(root->rotations.last()), step.portrait);
    }
}

TEST(ViewController, RotationReachesChildrenWithLoadedViewsOnly) {
    Window window;
    auto* root = new LoggingViewController(QStringLiteral("root"), nullptr);
    auto* loaded = new LoggingViewController(QStringLiteral("loaded"), nullptr);
    auto* unloaded = new LoggingViewController(QStringLiteral("unloaded"), nullptr);
    // Added before the window is shown, so its view is loaded by the time of the resize. The other
    // child joins afterwards and nothing has asked for its view.
    root->addChildViewController(loaded);
    window.setRootViewController(root);
    window.show();
    root->addChildViewController(unloaded);

    window.resize(768, 1024);
    // The whole list is compared, so a rotation delivered twice would fail as well.
    EXPECT_EQ(loaded->rotations, QList<InterfaceOrientation>{InterfaceOrientation::Portrait});
    EXPECT_TRUE(unloaded->rotations.isEmpty());
    EXPECT_FALSE(unloaded->isViewLoaded()) << "a rotation loads no view";
}

TEST(ViewController, ChildrenBelongToTheirParent) {
    ViewController parent;
    // A QPointer, since the child is deleted below while the parent lives on.
    QPointer<ViewController> child = new ViewController;
    parent.addChildViewController(child);
    EXPECT_EQ(child->parentViewController(), &parent);
    // The parent is also the QObject parent, so a child still attached is destroyed along with it.
    EXPECT_EQ(child->parent(), &parent);
    EXPECT_EQ(parent.childViewControllers(), QList<ViewController*>{child});

    // Ends the link but not the child, which is added again below.
    child->removeFromParentViewController();
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_TRUE(parent.childViewControllers().isEmpty());

    parent.addChildViewController(child);
    // A child deleted directly must take itself off the list, or the parent would keep a dangling
    // pointer.
    delete child.data();
    EXPECT_TRUE(parent.childViewControllers().isEmpty());
}

TEST(Device, ReportsASystemOfVersionSevenOrLater) {
    EXPECT_GE(Device::systemVersion().toDouble(), 7.0);
    EXPECT_GT(Device::foundationVersionNumber(), 993.0);
}
