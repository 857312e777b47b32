/*
 * Guards a stream's fragment list with a mutex and turns codec strings into packed four-byte codes
 * and back.
 */
#include "platform/media/StreamRepresentation.h"

StreamRepresentation::StreamRepresentation(QString language, quint32 codec, QString identifier)
    : m_language(std::move(language))
    , m_codec(codec)
    , m_identifier(std::move(identifier))
    , m_fragments(std::make_shared<const FragmentList>()) {}

std::shared_ptr<const FragmentList> StreamRepresentation::fragments() const {
    const std::lock_guard lock(m_mutex);
    return m_fragments;
}

void StreamRepresentation::setFragments(FragmentList fragments) {
    // The list is built before the lock is taken, so readers don't wait for that.
    auto list = std::make_shared<const FragmentList>(std::move(fragments));
    const std::lock_guard lock(m_mutex);
    m_fragments = std::move(list);
}

quint32 StreamRepresentation::fourCharCode(const QString& codecs) {
    // A list names the first codec; its code is what comes before the first dot.
    const QString first = codecs.section(u',', 0, 0).trimmed().section(u'.', 0, 0).left(4);
    if (first.isEmpty())
        return 0;
    quint32 code = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = i < first.size() ? first.at(i).unicode() : u' ';
        // One character outside printable ASCII makes the whole code unknown, not just its byte.
        if (c < 0x20 || c > 0x7e)
            return 0;
        // Earlier characters move up a byte: "vp9", padded with a space, gives 0x76703920.
        code = (code << 8) | quint32(c);
    }
    return code;
}

QString StreamRepresentation::fourCharCodeText(quint32 code) {
    QString text;
    // Highest byte first; padding spaces stay in the text.
    for (int shift = 24; shift >= 0; shift -= 8)
        text += QChar(char16_t((code >> shift) & 0xff));
    return text;
}
