/*
 * One shared object combines a switch with a count of activities and signals when the indicator
 * they control turns on or off.
 */
#pragma once

#include <QObject>

// Counts running requests so the window can show network activity while any runs.
class NetworkActivityIndicatorManager : public QObject {
    Q_OBJECT
public:
    static NetworkActivityIndicatorManager& sharedManager();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    int activityCount() const { return m_count; }
    bool isNetworkActivityIndicatorVisible() const { return m_enabled && m_count > 0; }

    void incrementActivityCount();
    void decrementActivityCount();

signals:
    void visibilityChanged(bool visible);

private:
    NetworkActivityIndicatorManager() = default;
    void update(bool wasVisible);

    // Counting goes on while this is false, so enabling during activity shows the indicator at
    // once.
    bool m_enabled = false;
    int m_count = 0;
};
