#pragma once

#include "platform/media/FragmentDescriptor.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

using FragmentList = std::vector<FragmentDescriptor>;

// One encoding of a stream. Its fragment list may grow while the presentation is live; readers
// get a snapshot, so a list being replaced never changes under them.
class StreamRepresentation {
public:
    StreamRepresentation(QString language, quint32 codec, QString identifier = {});

    // May be empty.
    const QString& language() const { return m_language; }
    // Four characters, the first in the highest byte ('ec-3' is 0x65632d33); 0 when unknown.
    quint32 codec() const { return m_codec; }
    // The representation's id in the manifest.
    const QString& identifier() const { return m_identifier; }

    std::shared_ptr<const FragmentList> fragments() const;
    void setFragments(FragmentList fragments);

    // "mp4a.40.2" -> 'mp4a', "ec-3" -> 'ec-3'; shorter codes are padded with spaces.
    static quint32 fourCharCode(const QString& codecs);
    static QString fourCharCodeText(quint32 code);

private:
    const QString m_language;
    const quint32 m_codec;
    const QString m_identifier;
    mutable std::mutex m_mutex;
    std::shared_ptr<const FragmentList> m_fragments;
};
