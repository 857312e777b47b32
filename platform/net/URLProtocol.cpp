/*
 * Holds what a loader works with; the static helpers act on the request passed in, not on a
 * loader's own copy.
 */
#include "platform/net/URLProtocol.h"

URLProtocol::URLProtocol(const URLRequest& request, URLProtocolClient* client)
    : m_request(request)
    , m_client(client)
{
}

QVariant URLProtocol::propertyForKey(const QString& key, const URLRequest& request)
{
    return request.properties.value(key);
}

void URLProtocol::setProperty(const QVariant& value, const QString& key, URLRequest& request)
{
    request.properties.insert(key, value);
}

bool URLProtocol::requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b)
{
    // Headers, timeout and properties play no part.
    return a.method == b.method && a.url == b.url && a.body == b.body;
}
