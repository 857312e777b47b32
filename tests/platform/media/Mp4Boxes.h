#pragma once

#include <QByteArray>
#include <QtEndian>

#include <vector>

// ISO-BMFF boxes built byte by byte, for text segments in tests.
namespace Mp4Boxes {

inline QByteArray uint32(quint32 value) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(value, out.data());
    return out;
}

inline QByteArray box(const char* type, const QByteArray& payload) {
    return uint32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// The same with a 64-bit size.
inline QByteArray largeBox(const char* type, const QByteArray& payload) {
    QByteArray size(8, '\0');
    qToBigEndian<quint64>(quint64(16 + payload.size()), size.data());
    return uint32(1) + QByteArray(type, 4) + size + payload;
}

inline QByteArray fullBox(const char* type, quint32 flags, const QByteArray& fields) {
    return box(type, uint32(flags) + fields);
}

// One track run: its flags, its sample count, the fields that follow the count.
struct Run {
    quint32 flags;
    quint32 count;
    QByteArray fields;
};

// A 'moof' with one track fragment (its header's flags and fields after the track id).
inline QByteArray moof(quint32 tfhdFlags, const QByteArray& tfhdFields,
                       const std::vector<Run>& runs) {
    QByteArray traf =
        fullBox("tfhd", tfhdFlags, uint32(1) + tfhdFields) + fullBox("tfdt", 0, uint32(0));
    for (const Run& run : runs)
        traf += fullBox("trun", run.flags, uint32(run.count) + run.fields);
    return box("moof", box("mfhd", QByteArray(8, '\0')) + box("traf", traf));
}

inline QByteArray sizes(const std::vector<QByteArray>& samples) {
    QByteArray out;
    for (const QByteArray& sample : samples)
        out += uint32(quint32(sample.size()));
    return out;
}

inline QByteArray joined(const std::vector<QByteArray>& parts) {
    QByteArray out;
    for (const QByteArray& part : parts)
        out += part;
    return out;
}

// A segment as packagers write it: the samples in one 'mdat', their sizes in the run and the
// run's data offset counted from the 'moof'.
inline QByteArray segment(const std::vector<QByteArray>& samples) {
    const auto fragment = [&](quint32 dataOffset) {
        return moof(0x020000, {},
                    {{0x000201, quint32(samples.size()), uint32(dataOffset) + sizes(samples)}});
    };
    const quint32 mdatPayload = quint32(fragment(0).size()) + 8;
    return box("styp", "msdh") + fragment(mdatPayload) + box("mdat", joined(samples));
}

} // namespace Mp4Boxes
