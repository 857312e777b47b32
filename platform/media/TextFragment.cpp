/*
 * Splits a text segment into the bytes of its documents by walking nested, length-prefixed boxes.
 * Data without a known box type at byte 4 passes through whole; otherwise the top-level boxes are
 * listed, each 'moof' is turned into sample ranges, and those ranges are copied out. Offsets are
 * absolute positions in the one input array at every level, so a sample can be matched against the
 * 'mdat' boxes directly. Parsing steps return a failure text, or nullopt for success, and the
 * first failure ends the whole parse.
 */
#include "platform/media/TextFragment.h"

#include "platform/media/MediaPlayerErrors.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Used only to recognise the format from the first box; the box walk itself accepts any type.
constexpr std::array<const char*, 9> kTopLevelBoxes = {"ftyp", "styp", "sidx", "moof", "mdat",
                                                       "moov", "free", "emsg", "prft"};

// Track fragment header flags.
constexpr quint32 kBaseDataOffset = 0x000001;
// This field and the default duration are read only to step over them, since the default size
// follows.
constexpr quint32 kSampleDescriptionIndex = 0x000002;
constexpr quint32 kDefaultSampleDuration = 0x000008;
constexpr quint32 kDefaultSampleSize = 0x000010;
// Track run flags.
constexpr quint32 kDataOffset = 0x000001;
// One field ahead of the sample table, whereas each of the four flags below adds four bytes to
// every table entry.
constexpr quint32 kFirstSampleFlags = 0x000004;
constexpr quint32 kSampleDuration = 0x000100;
constexpr quint32 kSampleSize = 0x000200;
constexpr quint32 kSampleFlags = 0x000400;
constexpr quint32 kSampleCompositionTimeOffset = 0x000800;

// `size` counts the header too, which is 8 bytes, or 16 with a 64-bit size.
struct Box {
    qint64 offset = 0;
    qint64 header = 0;
    qint64 size = 0;
    QByteArray type;

    qint64 payload() const { return offset + header; }
    qint64 end() const { return offset + size; }
};

struct Range {
    qint64 offset = 0;
    qint64 size = 0;
};

using Failure = QString;

// Reads big-endian fields of a box's payload; every read is checked against the box's end.
class FieldReader {
public:
    // Keeps a reference to the data, so the array must outlive the reader; `end` must not exceed
    // its size.
    FieldReader(const QByteArray& data, qint64 from, qint64 end)
        : m_data(data)
        , m_at(from)
        , m_end(end) {}

    // A failed read moves nothing and leaves `out` as it was.
    template <typename T> bool read(T& out) {
        if (m_end - m_at < qint64(sizeof(T)))
            return false;
        out = qFromBigEndian<T>(reinterpret_cast<const uchar*>(m_data.constData() + m_at));
        m_at += qint64(sizeof(T));
        return true;
    }
    bool skip(qint64 bytes) {
        if (m_end - m_at < bytes)
            return false;
        m_at += bytes;
        return true;
    }
    qint64 remaining() const { return m_end - m_at; }

private:
    const QByteArray& m_data;
    qint64 m_at;
    qint64 m_end;
};

// The boxes in [begin, end); a failure when one of them does not fit.
std::optional<Failure> boxesIn(const QByteArray& data, qint64 begin, qint64 end,
                               std::vector<Box>& out) {
    qint64 offset = begin;
    // Fewer than 8 trailing bytes cannot hold a header and are ignored.
    while (offset + 8 <= end) {
        FieldReader fields(data, offset, end);
        quint32 size32 = 0;
        fields.read(size32);
        fields.skip(4);
        quint64 size = size32;
        qint64 header = 8;
        // Size 1 means the real size follows the type as 64 bits; size 0 means the box runs to the
        // end of its parent.
        if (size == 1) {
            if (!fields.read(size))
                return QStringLiteral("A box header is cut short.");
            header = 16;
        } else if (size == 0) {
            size = quint64(end - offset);
        }
        // Compared unsigned, so a huge 64-bit size is refused before the cast below could turn it
        // negative. The lower bound also makes each turn of the loop advance.
        if (size < quint64(header) || size > quint64(end - offset))
            return QStringLiteral("A box is larger than the fragment.");
        out.push_back({offset, header, qint64(size), data.mid(offset + 4, 4)});
        offset += qint64(size);
    }
    return std::nullopt;
}

// The pointer goes into `boxes` and holds only while that vector is unchanged.
const Box* firstOfType(const std::vector<Box>& boxes, const char* type) {
    for (const Box& box : boxes) {
        if (box.type == type)
            return &box;
    }
    return nullptr;
}

// A full box's flags, then its first field.
bool readFlagsAnd(FieldReader& fields, quint32& flags, quint32& first) {
    quint32 versionAndFlags = 0;
    if (!fields.read(versionAndFlags) || !fields.read(first))
        return false;
    // The top byte is the version, which is dropped: 0x01000205 gives flags 0x000205.
    flags = versionAndFlags & 0xffffff;
    return true;
}

struct TrackFragmentHeader {
    std::optional<qint64> baseDataOffset;
    std::optional<quint32> defaultSampleSize;
};

// Optional fields have no tags, only a fixed order, so each one flagged must be consumed for the
// next read to land correctly.
std::optional<Failure> readTrackFragmentHeader(const QByteArray& data, const Box& tfhd,
                                               TrackFragmentHeader& out) {
    FieldReader fields(data, tfhd.payload(), tfhd.end());
    quint32 flags = 0;
    quint32 trackID = 0;
    if (!readFlagsAnd(fields, flags, trackID))
        return QStringLiteral("A track fragment header is cut short.");
    quint64 base = 0;
    quint32 unused = 0;
    if (flags & kBaseDataOffset) {
        if (!fields.read(base) || base > quint64(data.size()))
            return QStringLiteral("A track fragment's base data offset is out of range.");
        out.baseDataOffset = qint64(base);
    }
    if (((flags & kSampleDescriptionIndex) && !fields.read(unused)) ||
        ((flags & kDefaultSampleDuration) && !fields.read(unused)))
        return QStringLiteral("A track fragment header is cut short.");
    if (flags & kDefaultSampleSize) {
        quint32 size = 0;
        if (!fields.read(size))
            return QStringLiteral("A track fragment header is cut short.");
        out.defaultSampleSize = size;
    }
    return std::nullopt;
}

// The samples of one track run from `position`; `known` turns false when the run says nothing
// of their sizes. `position` moves past the run.
std::optional<Failure> readTrackRun(const QByteArray& data, const Box& trun,
                                    const TrackFragmentHeader& header, qint64 base,
                                    qint64& position, bool& known, std::vector<Range>& out) {
    FieldReader fields(data, trun.payload(), trun.end());
    quint32 flags = 0;
    quint32 count = 0;
    if (!readFlagsAnd(fields, flags, count))
        return QStringLiteral("A track run is cut short.");
    if (flags & kDataOffset) {
        quint32 offset = 0;
        if (!fields.read(offset))
            return QStringLiteral("A track run is cut short.");
        // The offset is signed: 0xFFFFFFF8 means 8 bytes before `base`. For a 'moof' at 100 and an
        // offset of 68, the samples start at 168. A position out of range is caught later, when
        // the sample is matched to an 'mdat'.
        position = base + qint64(qint32(offset));
    }
    if ((flags & kFirstSampleFlags) && !fields.skip(4))
        return QStringLiteral("A track run is cut short.");
    const bool ownSizes = flags & kSampleSize;
    if (!ownSizes && !header.defaultSampleSize) {
        known = false;
        return std::nullopt;
    }
    const qint64 before = (flags & kSampleDuration) ? 4 : 0;
    const qint64 after =
        ((flags & kSampleFlags) ? 4 : 0) + ((flags & kSampleCompositionTimeOffset) ? 4 : 0);
    // With durations and sizes an entry takes 4 + 4 = 8 bytes, so 24 remaining bytes hold at most
    // 3 samples. Checking this first keeps a false count from growing the list.
    const qint64 entry = before + (ownSizes ? 4 : 0) + after;
    if (entry > 0 && fields.remaining() / entry < qint64(count))
        return QStringLiteral("A track run lists more samples than it holds.");
    // Without entries all samples share the default size; each must still fit in the data.
    if (entry == 0 && *header.defaultSampleSize > 0 &&
        qint64(count) > data.size() / qint64(*header.defaultSampleSize))
        return QStringLiteral("A track run lists more data than the fragment holds.");
    // A zero default size passes the check above with any count, so return here rather than add up
    // to four billion empty ranges. No entries means no own sizes, so the default is known to be
    // set.
    if (entry == 0 && *header.defaultSampleSize == 0)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        quint32 size = header.defaultSampleSize.value_or(0);
        if (!fields.skip(before) || (ownSizes && !fields.read(size)) || !fields.skip(after))
            return QStringLiteral("A track run is cut short.");
        // Samples lie back to back, so each one starts where the last ended.
        out.push_back({position, qint64(size)});
        position += qint64(size);
    }
    return std::nullopt;
}

// The samples a 'moof' describes, in order; none when it does not give their sizes. Data
// without an explicit offset starts in the first 'mdat' after the 'moof'.
std::optional<Failure> samplesOf(const QByteArray& data, const Box& moof, qint64 nextMediaData,
                                 std::vector<Range>& out) {
    std::vector<Box> children;
    if (auto failure = boxesIn(data, moof.payload(), moof.end(), children))
        return failure;
    bool known = true;
    qint64 previousEnd = moof.offset;
    bool firstFragment = true;
    for (const Box& traf : children) {
        if (traf.type != "traf")
            continue;
        std::vector<Box> boxes;
        if (auto failure = boxesIn(data, traf.payload(), traf.end(), boxes))
            return failure;
        const Box* tfhd = firstOfType(boxes, "tfhd");
        if (!tfhd)
            return QStringLiteral("A track fragment has no header.");
        TrackFragmentHeader header;
        if (auto failure = readTrackFragmentHeader(data, *tfhd, header))
            return failure;
        // The first track fragment counts from the 'moof', later ones from the data before.
        const qint64 base =
            header.baseDataOffset.value_or(firstFragment ? moof.offset : previousEnd);
        // Differs from `base` only for a first track fragment without an explicit offset: its
        // runs' data offsets count from the 'moof', but a run without one starts in the 'mdat'.
        // `nextMediaData` is -1 when no 'mdat' follows, and a non-empty sample placed there is
        // refused later.
        qint64 position = header.baseDataOffset || !firstFragment ? base : nextMediaData;
        for (const Box& trun : boxes) {
            if (trun.type != "trun")
                continue;
            if (auto failure = readTrackRun(data, trun, header, base, position, known, out))
                return failure;
        }
        previousEnd = position;
        firstFragment = false;
    }
    // One run of unknown sizes voids the whole 'moof', since the positions after it cannot be
    // trusted; its 'mdat' can then be taken whole.
    if (!known)
        out.clear();
    return std::nullopt;
}

// The 'mdat' of `mediaData` (in offset order) that holds the whole of `range`, else null.
const Box* mediaDataHolding(const std::vector<Box>& mediaData, const Range& range) {
    // Finds the first box that starts after the range; the one before it is the only candidate.
    const auto after =
        std::upper_bound(mediaData.begin(), mediaData.end(), range.offset,
                         [](qint64 offset, const Box& box) { return offset < box.offset; });
    if (after == mediaData.begin())
        return nullptr;
    const Box& box = *std::prev(after);
    // Subtracts rather than adding offset and size. A range that begins in the box header or runs
    // past the box's end is refused.
    if (range.offset >= box.payload() && range.size <= box.end() - range.offset)
        return &box;
    return nullptr;
}

std::optional<Failure> isoDocuments(const QByteArray& data, std::vector<QByteArray>& out) {
    std::vector<Box> boxes;
    if (auto failure = boxesIn(data, 0, data.size(), boxes))
        return failure;
    std::vector<Box> mediaData;
    std::copy_if(boxes.begin(), boxes.end(), std::back_inserter(mediaData),
                 [](const Box& box) { return box.type == "mdat"; });
    if (mediaData.empty())
        return QStringLiteral("The fragment holds no media data box.");
    // Each 'moof' with its samples, then the 'mdat' boxes no sample table covers, in box order.
    std::vector<std::vector<Range>> samples(boxes.size());
    std::set<qint64> covered;
    qint64 nextMediaData = -1;
    // Walks backwards so that `nextMediaData` is the nearest 'mdat' after each 'moof'.
    for (std::size_t i = boxes.size(); i-- > 0;) {
        if (boxes[i].type == "mdat")
            nextMediaData = boxes[i].payload();
        if (boxes[i].type != "moof")
            continue;
        if (auto failure = samplesOf(data, boxes[i], nextMediaData, samples[i]))
            return failure;
        for (const Range& sample : samples[i]) {
            // Empty samples claim no 'mdat', so their position is not checked either.
            if (sample.size == 0)
                continue;
            const Box* holder = mediaDataHolding(mediaData, sample);
            if (!holder)
                return QStringLiteral("A sample lies outside the media data.");
            covered.insert(holder->offset);
        }
    }
    // Samples come out at the place of their 'moof', wherever their data lies. An 'mdat' touched
    // by even one sample is not emitted again as a whole.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (const Range& sample : samples[i]) {
            if (sample.size > 0)
                out.push_back(data.mid(sample.offset, sample.size));
        }
        const Box& box = boxes[i];
        if (box.type == "mdat" && !covered.count(box.offset) && box.size > box.header)
            out.push_back(data.mid(box.payload(), box.size - box.header));
    }
    return std::nullopt;
}

} // namespace

namespace TextFragment {

bool looksLikeIsoBmff(const QByteArray& data) {
    if (data.size() < 8)
        return false;
    // The type follows the 4-byte size. Text beginning "<?xml ve" has "l ve" here and is not taken
    // for a box.
    const QByteArray type = data.mid(4, 4);
    for (const char* known : kTopLevelBoxes) {
        if (type == known)
            return true;
    }
    return false;
}

// Returns nullopt only on failure; an empty list means a valid segment with nothing in it. Empty
// input counts as raw and yields one empty document.
std::optional<std::vector<QByteArray>> documents(const QByteArray& data, Error* error) {
    if (!looksLikeIsoBmff(data))
        return std::vector<QByteArray>{data};
    std::vector<QByteArray> found;
    if (const std::optional<Failure> failure = isoDocuments(data, found)) {
        if (error)
            *error = mediaPlayerError(MediaPlayerErrorFragmentDataInvalid, *failure);
        return std::nullopt;
    }
    return found;
}

} // namespace TextFragment
