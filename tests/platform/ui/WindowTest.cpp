#include "platform/ui/Window.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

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

    QPointer<QWidget> first = new QLabel("first");
    window.setContentWidget(first);
    EXPECT_EQ(first->parentWidget()->window(), &window);
    window.setContentWidget(new QLabel("second"));
    EXPECT_TRUE(first.isNull());
}
