#pragma once

#include <QByteArray>

#include <optional>

// Just enough ISO-BMFF to loop media segments: the track's timescale and moving a segment's
// decode times (tfdt, sidx) later.
namespace Mp4Timing {
// The media timescale of the first track of an initialization segment.
std::optional<quint32> trackTimescale(const QByteArray& init);
// The segment with `ticks` added to every base media decode time and earliest presentation time.
QByteArray shifted(QByteArray segment, quint64 ticks);
} // namespace Mp4Timing
