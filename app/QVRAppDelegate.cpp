/*
 * Switches on the network activity indicator, analytics, crash reporting and the mapping log
 * setting in that order when the application has launched. The crash reporter key and the tracking
 * id are both read from BuildSettings::current() at that moment, so settings replaced later do not
 * reach these services.
 */
#include "app/QVRAppDelegate.h"

#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/CrashReporter.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/net/MappingLog.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

QVRAppDelegate::QVRAppDelegate(QObject* parent)
    : QObject(parent) {}

bool QVRAppDelegate::didFinishLaunchingWithOptions(Application* application,
                                                   const QVariantMap& options) {
    Q_UNUSED(application);
    Q_UNUSED(options);
    NetworkActivityIndicatorManager::sharedManager().setEnabled(true);
    initializeAnalytics();
    CrashReporter::sharedReporter().startWithAPIKey(BuildSettings::current().crashReporterKey);
    MappingLog::configureByName(QStringLiteral("*"), MappingLog::Level::Off);
    return true;
}

// Until this has run, tracker() returns null unless setTracker() was called.
void QVRAppDelegate::initializeAnalytics() {
    Analytics& analytics = Analytics::sharedInstance();
    analytics.setDispatchInterval(120);
    m_tracker = analytics.trackerWithTrackingId(BuildSettings::current().analyticsTrackingId);
}
