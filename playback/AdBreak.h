#pragma once

#include <QString>

// One advertisement to play once the main presentation reaches its start time.
class AdBreak {
public:
    AdBreak(double startTime, const QString& url)
        : m_internalStartTime(startTime)
        , m_internalURL(url) {}

    double startTime() const { return m_internalStartTime; }
    const QString& contentURL() const { return m_internalURL; }

private:
    double m_internalStartTime;
    QString m_internalURL;
};
