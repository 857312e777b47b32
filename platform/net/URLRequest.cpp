/*
 * Looks up and replaces headers in ordered lists of pairs, ignoring the case of names; request and
 * response share one search, in which the first match wins.
 */
#include "platform/net/URLRequest.h"

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

QByteArray find(const Headers& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // An absent header looks like one with an empty value; on a request, hasHeader tells them
    // apart.
    return {};
}

} // namespace

void URLRequest::setValue(const QByteArray& header, const QByteArray& value)
{
    for (auto& entry : headers) {
        if (entry.first.compare(header, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            // Later entries of the same name keep their values.
            return;
        }
    }
    headers.append({header, value});
}

QByteArray URLRequest::value(const QByteArray& header) const
{
    return find(headers, header);
}

bool URLRequest::hasHeader(const QByteArray& header) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(header, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HTTPResponse::value(const QByteArray& header) const
{
    return find(headers, header);
}
