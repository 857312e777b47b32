/*
 * Puts a real Window through what it reports and shows: the network indicator, the notifications
 * for leaving and returning to the screen, and the area left for content. Each test builds its own
 * Window, but the indicator manager and the notification centre are shared by the process, so the
 * test that enables the indicator disables it again. The notifications are kept as an ordered list
 * of names, which catches a duplicate or a swap as well as a missing one.
 */
#include "platform/ui/Window.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

TEST(Window, ShowsNetworkActivityAndHoldsOneContentWidget) {
    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    indicator.setEnabled(true);
    Window window;
    window.show();
    EXPECT_FALSE(window.isActivityIndicatorShown());
    indicator.incrementActivityCount();
    EXPECT_TRUE(window.isActivityIndicatorShown());
    indicator.decrementActivityCount();
    EXPECT_FALSE(window.isActivityIndicatorShown());
    indicator.setEnabled(false);

    // A QPointer turns null when its object is destroyed, so it shows that the second widget
    // replaces the first by deleting it at once, with no event loop run in between.
    QPointer<QWidget> first = new QLabel("first");
    window.setContentWidget(first);
    EXPECT_EQ(first->parentWidget()->window(), &window);
    window.setContentWidget(new QLabel("second"));
    EXPECT_TRUE(first.isNull());
}

TEST(Window, MinimisedOrHiddenTheApplicationIsInTheBackground) {
    QObject observer;
    QStringList told;
    for (const QString& name : {UIApplicationDidEnterBackgroundNotification,
                                UIApplicationWillEnterForegroundNotification})
        NotificationCenter::defaultCenter().addObserver(
            &observer, name, nullptr, [&](const Notification& n) { told << n.name; });
    const QStringList backAndForth{UIApplicationDidEnterBackgroundNotification,
                                   UIApplicationWillEnterForegroundNotification};
    Window window;
    window.show();
    EXPECT_TRUE(told.isEmpty()) << "coming on screen is no return";

    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window.isInBackground());
    // Minimising twice is still one departure: the list below holds one name for leaving and one
    // for returning.
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(window.isInBackground());
    EXPECT_EQ(told, backAndForth);

    told.clear();
    window.hide();
    window.show();
    EXPECT_EQ(told, backAndForth);

    // Losing the focus is not leaving.
    told.clear();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&window, &activation);
    EXPECT_TRUE(told.isEmpty());
}

TEST(Window, WithoutTheStatusBarTheContentTakesTheWholeWindow) {
    Window window;
    window.resize(800, 600);
    window.show();
    // The status bar takes the top 20 pixels: 600 - 20 leaves 580.
    EXPECT_EQ(window.presentationArea()->geometry(), QRect(0, 20, 800, 580));
    window.setStatusBarHidden(true);
    EXPECT_EQ(window.presentationArea()->geometry(), QRect(0, 0, 800, 600));
    window.setStatusBarHidden(false);
    EXPECT_EQ(window.presentationArea()->geometry(), QRect(0, 20, 800, 580));
}
