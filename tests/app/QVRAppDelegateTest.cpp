/*
 * Launches the application delegate once and checks the process-wide switches it leaves behind:
 * the network activity indicator, analytics with its default tracker, the crash reporter and the
 * silenced mapping logs.
 */
#include "app/QVRAppDelegate.h"

#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/net/MappingLog.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"

#include <gtest/gtest.h>

TEST(QVRAppDelegate, LaunchSwitchesOnTheProcessWideServices) {
    Analytics::sharedInstance().resetForTesting();
    // Not the launch's value, so the check below sees the launch set it.
    Analytics::sharedInstance().setDispatchInterval(30);
    // Switched off first for the same reason as the interval above: a value left on by another
    // case would hide a launch that sets nothing.
    NetworkActivityIndicatorManager::sharedManager().setEnabled(false);
    QVRAppDelegate delegate;

    ASSERT_TRUE(delegate.didFinishLaunchingWithOptions(nullptr, {}));

    EXPECT_TRUE(NetworkActivityIndicatorManager::sharedManager().isEnabled());
    EXPECT_EQ(Analytics::sharedInstance().dispatchInterval(), 120.0);
    ASSERT_NE(delegate.tracker(), nullptr);
    EXPECT_EQ(delegate.tracker()->trackingId(), TestSettings::defaults().analyticsTrackingId);
    EXPECT_EQ(Analytics::sharedInstance().defaultTracker(), delegate.tracker());
    EXPECT_TRUE(CrashReporter::sharedReporter().isStarted());
    EXPECT_EQ(MappingLog::levelForComponent("network"), MappingLog::Level::Off);
    // Checks the logging categories too, since these decide what is written.
    EXPECT_FALSE(lcMapping().isWarningEnabled());
    EXPECT_FALSE(lcMappingNetwork().isCriticalEnabled());
}
