/*
 * Decides whether a response falls under a mapping. A descriptor is filled once by the factory
 * function, and matches() then tests status, method and path, all of which must agree. Paths are
 * compared segment by segment after pattern and path have been trimmed the same way, so neither a
 * leading slash nor a query affects the result.
 */
#include "platform/net/ResponseDescriptor.h"

#include <QStringView>

namespace {

// The query goes first, so that a slash before it counts as trailing: "/series/42/?page=2" becomes
// "series/42". The result views the caller's characters and must not outlive them.
QStringView withoutQueryAndSlashes(QStringView path) {
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0)
        path = path.left(query);
    while (path.startsWith(u'/'))
        path = path.mid(1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// "series/:id" against "series/42": literal segments must be equal, ":name" takes one
// non-empty segment.
bool patternMatches(QStringView pattern, QStringView path) {
    const auto patternParts = pattern.split(u'/');
    const auto pathParts = path.split(u'/');
    if (patternParts.size() != pathParts.size())
        return false;
    for (qsizetype i = 0; i < patternParts.size(); ++i) {
        const QStringView expected = patternParts.at(i);
        const QStringView actual = pathParts.at(i);
        // A lone ":" names nothing and is compared as literal text.
        if (expected.startsWith(u':') && expected.size() > 1) {
            if (actual.isEmpty())
                return false;
            continue;
        }
        if (expected != actual)
            return false;
    }
    return true;
}

} // namespace

ResponseDescriptor
ResponseDescriptor::responseDescriptorWithMapping(std::shared_ptr<const ObjectMapping> mapping,
                                                  unsigned method, const QString& pathPattern,
                                                  const QString& keyPath, StatusCodes statusCodes) {
    ResponseDescriptor descriptor;
    descriptor.m_mapping = std::move(mapping);
    descriptor.m_method = method;
    descriptor.m_pathPattern = pathPattern;
    descriptor.m_keyPath = keyPath;
    descriptor.m_statusCodes = statusCodes;
    return descriptor;
}

// Gives 0 for an unknown name, which shares no bit with any mask, so matchesMethod() refuses such
// a request even under MethodAny.
unsigned ResponseDescriptor::methodFromString(const QString& method) {
    static const struct {
        const char* name;
        Method method;
    } methods[] = {{"GET", MethodGET},       {"POST", MethodPOST}, {"PUT", MethodPUT},
                   {"DELETE", MethodDELETE}, {"HEAD", MethodHEAD}, {"PATCH", MethodPATCH}};
    for (const auto& entry : methods) {
        if (method.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.method;
    }
    return 0;
}

bool ResponseDescriptor::matchesPath(const QString& path) const {
    // Null differs from empty here: an empty pattern still goes through the comparison and matches
    // just the trimmed-empty path, such as "/".
    if (m_pathPattern.isNull())
        return true;
    return patternMatches(withoutQueryAndSlashes(m_pathPattern), withoutQueryAndSlashes(path));
}

bool ResponseDescriptor::matchesMethod(const QString& method) const {
    return (m_method & methodFromString(method)) != 0;
}

bool ResponseDescriptor::matches(const QString& method, const QString& path, int status) const {
    return m_statusCodes.contains(status) && matchesMethod(method) && matchesPath(path);
}
