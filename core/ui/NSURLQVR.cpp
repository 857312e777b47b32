#include "core/ui/NSURLQVR.h"

#include "platform/ui/Screen.h"

namespace NSURLQVR {

namespace {

// Where the last path segment of the text lies: after the authority and the last "/", before
// any query or fragment.
std::pair<qsizetype, qsizetype> lastPathSegment(const QString& text) {
    qsizetype end = text.size();
    for (const QChar stop : {u'?', u'#'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    qsizetype pathStart = 0;
    const qsizetype scheme = text.indexOf(QStringLiteral("://"));
    if (scheme >= 0 && scheme < end) {
        const qsizetype slash = text.indexOf(u'/', scheme + 3);
        if (slash < 0 || slash >= end)
            return {end, end};
        pathStart = slash;
    }
    const qsizetype lastSlash = text.lastIndexOf(u'/', end - 1);
    const qsizetype start = lastSlash >= pathStart ? lastSlash + 1 : pathStart;
    return {start, end};
}

} // namespace

QString suffixForType(int type, double screenScale) {
    const bool retina = screenScale == 2.0;
    switch (type) {
    case QVRImageTypeBig:
        return retina ? QStringLiteral("_1536x864") : QStringLiteral("_768x432");
    case QVRImageTypeSmall:
        return retina ? QStringLiteral("_384x216") : QStringLiteral("_192x108");
    default:
        return {};
    }
}

QUrl fallbackImageUrlWithString(const QString& text, int type, double screenScale) {
    const QString suffix = suffixForType(type, screenScale);
    const qsizetype dot = text.lastIndexOf(u'.');
    if (suffix.isEmpty() || dot < 0)
        return QUrl(text);
    // Only an extension of the file name takes the suffix; a dot of the host or the query does not.
    const auto [start, end] = lastPathSegment(text);
    if (dot < start || dot >= end)
        return QUrl(text);
    return QUrl(text.left(dot) + suffix + text.mid(dot));
}

QUrl fallbackImageUrlWithString(const QString& text, int type) {
    return fallbackImageUrlWithString(text, type, Screen::mainScreenScale());
}

} // namespace NSURLQVR
