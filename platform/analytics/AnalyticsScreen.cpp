/*
 * Reports a screen view through the screen's own tracker, or the default one, whenever the screen
 * appears.
 */
#include "platform/analytics/AnalyticsScreen.h"

#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/HitBuilder.h"

AnalyticsScreen::AnalyticsScreen(QObject* parent)
    : ViewController(parent) {}

AnalyticsTracker* AnalyticsScreen::tracker() const {
    return m_tracker ? m_tracker : Analytics::sharedInstance().defaultTracker();
}

void AnalyticsScreen::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    sendScreenView();
}

void AnalyticsScreen::sendScreenView() {
    AnalyticsTracker* target = tracker();
    if (!target || m_screenName.isEmpty())
        return;
    // Must precede send(), which copies the tracker's fields. The name stays on the tracker, so
    // its later hits carry it too.
    target->set(AnalyticsFields::ScreenName, m_screenName);
    target->send(HitBuilder::createScreenView().build());
}
