#pragma once

#include <QString>

class AnalyticsTracker;

// A screen that reports a screen view under its name each time it appears.
class AnalyticsScreen {
public:
    virtual ~AnalyticsScreen() = default;

    const QString& screenName() const { return m_screenName; }
    void setScreenName(const QString& name) { m_screenName = name; }

    // The package's default tracker unless one is set.
    AnalyticsTracker* tracker() const;
    void setTracker(AnalyticsTracker* tracker) { m_tracker = tracker; }

    // Called when the screen has appeared; sends nothing without a name or a tracker.
    void sendScreenView();

private:
    QString m_screenName;
    AnalyticsTracker* m_tracker = nullptr;
};
