/*
 * Walks the length-prefixed boxes of an MP4 segment held in memory, to read a track's timescale
 * and to move a segment's timestamps. Both public functions rest on one walker over a byte range,
 * and a nested box is reached by walking its parent's payload again. Offsets count from the start
 * of the whole buffer, and edits overwrite fields in place, so no box size changes.
 */
#include "tools/demo-service/Mp4Timing.h"

#include <QtEndian>

#include <functional>

namespace {

struct Box {
    qsizetype offset;
    qsizetype size;
    QByteArray type;
};

// Calls `visit` for each box in [begin, end), stopping at the first malformed one.
void forEachBox(const QByteArray& data, qsizetype begin, qsizetype end,
                const std::function<void(const Box&)>& visit) {
    // The size field counts its own 8-byte header, so a smaller value, including the special sizes
    // 0 and 1, ends the walk. Without that check a size of 0 would loop forever.
    qsizetype offset = begin;
    while (offset + 8 <= end) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + offset);
        const qsizetype size = qFromBigEndian<quint32>(p);
        if (size < 8 || size > end - offset)
            return;
        visit({offset, size, data.mid(offset + 4, 4)});
        offset += size;
    }
}

// Looks only at direct children, and the first match wins.
std::optional<Box> child(const QByteArray& data, const Box& parent, const char* type) {
    std::optional<Box> found;
    forEachBox(data, parent.offset + 8, parent.offset + parent.size, [&](const Box& box) {
        if (!found && box.type == type)
            found = box;
    });
    return found;
}

// A narrow field keeps the low 32 bits of the sum: 0xFFFFFFFF plus 1 gives 0.
void addAt(QByteArray& data, qsizetype offset, bool wide, quint64 ticks) {
    auto* p = reinterpret_cast<uchar*>(data.data() + offset);
    if (wide)
        qToBigEndian<quint64>(qFromBigEndian<quint64>(p) + ticks, p);
    else
        qToBigEndian<quint32>(quint32(qFromBigEndian<quint32>(p) + ticks), p);
}

} // namespace

namespace Mp4Timing {

std::optional<quint32> trackTimescale(const QByteArray& init) {
    std::optional<quint32> timescale;
    forEachBox(init, 0, init.size(), [&](const Box& moov) {
        if (timescale || moov.type != "moov")
            return;
        const auto trak = child(init, moov, "trak");
        const auto mdia = trak ? child(init, *trak, "mdia") : std::nullopt;
        const auto mdhd = mdia ? child(init, *mdia, "mdhd") : std::nullopt;
        if (!mdhd)
            return;
        const bool wide = init.at(mdhd->offset + 8) == 1;
        // Version 1 has two 8-byte dates before the timescale: 8 header + 4 version and flags + 16
        // = 28. Version 0 has 4-byte dates, hence 20.
        const qsizetype at = mdhd->offset + (wide ? 28 : 20);
        if (at + 4 <= mdhd->offset + mdhd->size)
            timescale =
                qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(init.constData() + at));
    });
    return timescale;
}

QByteArray shifted(QByteArray segment, quint64 ticks) {
    if (ticks == 0)
        return segment;
    // The walk reads this copy while the writes detach `segment`; offsets stay valid in both
    // because lengths are equal.
    const QByteArray source = segment;
    forEachBox(source, 0, source.size(), [&](const Box& box) {
        if (box.type == "sidx" && box.size >= 28) {
            const bool wide = source.at(box.offset + 8) == 1;
            if (box.size >= (wide ? 32 : 28))
                addAt(segment, box.offset + 20, wide, ticks);
        }
        if (box.type != "moof")
            return;
        forEachBox(source, box.offset + 8, box.offset + box.size, [&](const Box& traf) {
            if (traf.type != "traf")
                return;
            if (const auto tfdt = child(source, traf, "tfdt")) {
                const bool wide = source.at(tfdt->offset + 8) == 1;
                if (tfdt->size >= (wide ? 20 : 16))
                    addAt(segment, tfdt->offset + 12, wide, ticks);
            }
        });
    });
    return segment;
}

} // namespace Mp4Timing
