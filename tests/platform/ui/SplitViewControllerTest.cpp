/*
 * Checks a controller that lays a master column beside a detail screen and hides the master in
 * portrait unless its delegate objects. The size of the window decides the orientation, so
 * resizing it to 768 by 1024 and back stands for turning a device. The screens write their
 * rotation and appearance calls to a shared log, which shows the order of the steps.
 */
#include "platform/ui/SplitViewController.h"
#include "platform/ui/SplitViewControllerDelegate.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Answers no for every screen and orientation, which keeps the master in place in portrait too.
class KeepsMasterVisible : public QObject, public SplitViewControllerDelegate {
public:
    bool shouldHideViewController(SplitViewController&, ViewController*,
                                  InterfaceOrientation) override {
        return false;
    }
};

} // namespace

TEST(SplitView, MasterColumnOfFixedWidthBesideTheDetail) {
    // Declared before the window so that it outlives it, as the screens hold its address.
    QStringList log;
    Window window;
    auto* split = new SplitViewController;
    auto* menu = new LoggingViewController(QStringLiteral("menu"), &log);
    auto* detail = new LoggingViewController(QStringLiteral("detail"), &log);
    split->setViewControllers({menu, detail});
    split->setMasterColumnWidth(200);
    window.setRootViewController(split);
    window.show();

    EXPECT_EQ(menu->splitViewController(), split);
    EXPECT_TRUE(menu->isOnScreen());
    EXPECT_TRUE(detail->isOnScreen());
    const int width = split->view()->width();
    EXPECT_EQ(menu->view()->geometry(), QRect(0, 0, 200, split->view()->height()));
    // The detail takes what the master leaves: in a split view 1024 wide it starts at 200 and is
    // 824 wide.
    EXPECT_EQ(detail->view()->geometry(), QRect(200, 0, width - 200, split->view()->height()));
}

TEST(SplitView, TheDelegateDecidesWhetherTheMasterHidesInPortrait) {
    struct Case {
        bool keepVisible;
        bool hiddenInPortrait;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.keepVisible ? "delegate keeps the master" : "no delegate");
        QStringList log;
        Window window;
        KeepsMasterVisible keeper;
        auto* split = new SplitViewController;
        auto* menu = new LoggingViewController(QStringLiteral("menu"), &log);
        split->setViewControllers(
            {menu, new LoggingViewController(QStringLiteral("detail"), &log)});
        if (c.keepVisible)
            split->setDelegate(&keeper);
        window.setRootViewController(split);
        window.show();
        // The window has to start in landscape, or the resize below would be no rotation.
        EXPECT_FALSE(split->isMasterHidden());

        // Drops the calls made while the window was first shown, so the log holds those of the
        // rotation only.
        log.clear();
        window.resize(768, 1024);
        EXPECT_EQ(split->isMasterHidden(), c.hiddenInPortrait);
        EXPECT_EQ(menu->isOnScreen(), !c.hiddenInPortrait);
        // With the master hidden the detail moves to the left edge; otherwise it stays beside a
        // column of the default width.
        EXPECT_EQ(split->detailViewController()->view()->x(),
                  c.hiddenInPortrait ? 0 : int(SplitViewController::defaultMasterColumnWidth));
        if (c.hiddenInPortrait)
            EXPECT_EQ(joined(log), joined({"menu.willRotate", "detail.willRotate",
                                           "menu.willDisappear", "menu.didDisappear"}))
                << "told of the rotation first, then laid out for it";
        // Back in landscape the master returns in both cases.
        window.resize(1024, 768);
        EXPECT_FALSE(split->isMasterHidden());
        EXPECT_TRUE(menu->isOnScreen());
    }
}

TEST(SplitView, ADelegateThatGoesIsForgotten) {
    SplitViewController split;
    // Made on the heap so that it can be deleted while the split view still lives.
    auto* keeper = new KeepsMasterVisible;
    split.setDelegate(keeper);
    EXPECT_EQ(split.delegate(), keeper);
    delete keeper;
    EXPECT_EQ(split.delegate(), nullptr);
}
