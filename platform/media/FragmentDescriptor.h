#pragma once

#include <QUrl>

// One fragment of a stream: where it lies on the presentation's time line and where to get it.
class FragmentDescriptor {
public:
    FragmentDescriptor() = default;
    FragmentDescriptor(double startTime, double duration, QUrl url = {})
        : m_startTime(startTime)
        , m_duration(duration)
        , m_url(std::move(url)) {}

    double startTime() const { return m_startTime; }
    double duration() const { return m_duration; }
    const QUrl& url() const { return m_url; }

    bool operator==(const FragmentDescriptor& other) const = default;

private:
    double m_startTime = 0;
    double m_duration = 0;
    QUrl m_url;
};
