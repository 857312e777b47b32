#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

class AnalyticsTracker;

// A screen that reports a screen view under its name each time it appears.
class AnalyticsScreen : public ViewController {
    Q_OBJECT
public:
    explicit AnalyticsScreen(QObject* parent = nullptr);

    const QString& screenName() const { return m_screenName; }
    void setScreenName(const QString& name) { m_screenName = name; }

    // The package's default tracker unless one is set.
    AnalyticsTracker* tracker() const;
    void setTracker(AnalyticsTracker* tracker) { m_tracker = tracker; }

    // Sends the screen view; a screen that overrides it calls it too.
    void viewDidAppear(bool animated) override;

    // Sends nothing without a name or a tracker.
    void sendScreenView();

private:
    QString m_screenName;
    AnalyticsTracker* m_tracker = nullptr;
};
