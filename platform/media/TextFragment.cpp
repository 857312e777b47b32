#include "platform/media/TextFragment.h"

#include "platform/media/MediaPlayerErrors.h"

#include <QtEndian>

#include <array>

namespace {

quint32 readUInt32(const char* p) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(p));
}

quint64 readUInt64(const char* p) {
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(p));
}

constexpr std::array<const char*, 9> kTopLevelBoxes = {"ftyp", "styp", "sidx", "moof", "mdat",
                                                       "moov", "free", "emsg", "prft"};

} // namespace

namespace TextFragment {

bool looksLikeIsoBmff(const QByteArray& data) {
    if (data.size() < 8)
        return false;
    const QByteArray type = data.mid(4, 4);
    for (const char* known : kTopLevelBoxes) {
        if (type == known)
            return true;
    }
    return false;
}

std::optional<QByteArray> document(const QByteArray& data, Error* error) {
    if (!looksLikeIsoBmff(data))
        return data;
    const auto fail = [&](const QString& message) -> std::optional<QByteArray> {
        if (error)
            *error = mediaPlayerError(MediaPlayerErrorFragmentDataInvalid, message);
        return std::nullopt;
    };
    QByteArray payload;
    bool found = false;
    const qint64 total = data.size();
    qint64 offset = 0;
    while (offset + 8 <= total) {
        const char* box = data.constData() + offset;
        quint64 size = readUInt32(box);
        qint64 header = 8;
        if (size == 1) {
            if (offset + 16 > total)
                return fail(QStringLiteral("A box header is cut short."));
            size = readUInt64(box + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(total - offset);
        }
        if (size < quint64(header) || size > quint64(total - offset))
            return fail(QStringLiteral("A box is larger than the fragment."));
        if (QByteArray::fromRawData(box + 4, 4) == "mdat") {
            payload += QByteArray(box + header, qsizetype(size) - header);
            found = true;
        }
        offset += qint64(size);
    }
    if (!found)
        return fail(QStringLiteral("The fragment holds no media data box."));
    return payload;
}

} // namespace TextFragment
