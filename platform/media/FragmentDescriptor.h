#pragma once

#include <QUrl>

#include <optional>

// Bytes `first` to `last` (both included) of a resource.
struct ByteRange {
    qint64 first = 0;
    qint64 last = 0;

    qint64 length() const { return last - first + 1; }
    bool operator==(const ByteRange& other) const = default;
};

// One fragment of a stream: where it lies on the presentation's time line and where to get it
// (the whole resource at the URL, or a range of its bytes).
class FragmentDescriptor {
public:
    FragmentDescriptor() = default;
    FragmentDescriptor(double startTime, double duration, QUrl url = {},
                       std::optional<ByteRange> byteRange = std::nullopt)
        : m_startTime(startTime)
        , m_duration(duration)
        , m_url(std::move(url))
        , m_byteRange(byteRange) {}

    double startTime() const { return m_startTime; }
    double duration() const { return m_duration; }
    const QUrl& url() const { return m_url; }
    const std::optional<ByteRange>& byteRange() const { return m_byteRange; }

    bool operator==(const FragmentDescriptor& other) const = default;

private:
    double m_startTime = 0;
    double m_duration = 0;
    QUrl m_url;
    std::optional<ByteRange> m_byteRange;
};
