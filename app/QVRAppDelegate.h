/*
 * Receives the launch callback and holds the main window and the analytics tracker for others to
 * fetch.
 */
#pragma once

#include "platform/foundation/ApplicationDelegate.h"

#include <QObject>
#include <QPointer>

class AnalyticsTracker;

// The application delegate: switches on the process-wide services once, at launch.
class QVRAppDelegate : public QObject, public ApplicationDelegate {
    Q_OBJECT
public:
    // Invokable, so the delegate can be created through its meta-object: QVRLaunch passes on only
    // the class name.
    Q_INVOKABLE explicit QVRAppDelegate(QObject* parent = nullptr);

    bool didFinishLaunchingWithOptions(Application* application,
                                       const QVariantMap& options) override;
    void initializeAnalytics();

    Window* window() const override { return m_window; }
    void setWindow(Window* window) override { m_window = window; }
    AnalyticsTracker* tracker() const { return m_tracker; }
    void setTracker(AnalyticsTracker* tracker) { m_tracker = tracker; }

private:
    // This class deletes neither pointer; both are null until set.
    Window* m_window = nullptr;
    AnalyticsTracker* m_tracker = nullptr;
};
