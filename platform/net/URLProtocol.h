#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"

#include <QVariant>

// Receives what a URL protocol loads.
class URLProtocolClient {
public:
    enum class CacheStoragePolicy { Allowed, AllowedInMemoryOnly, NotAllowed };

    virtual ~URLProtocolClient() = default;
    virtual void didReceiveResponse(const HTTPResponse& response, CacheStoragePolicy policy) = 0;
    virtual void didLoadData(const QByteArray& data) = 0;
    virtual void didFinishLoading() = 0;
    virtual void didFailWithError(const Error& error) = 0;
};

// A handler of requests inside URL loading. Registered protocols are asked in turn whether they
// take a request; the application registers none.
class URLProtocol {
public:
    URLProtocol(const URLRequest& request, URLProtocolClient* client);
    virtual ~URLProtocol() = default;

    const URLRequest& request() const { return m_request; }
    URLProtocolClient* client() const { return m_client; }

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

    static QVariant propertyForKey(const QString& key, const URLRequest& request);
    static void setProperty(const QVariant& value, const QString& key, URLRequest& request);
    static bool requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b);

private:
    URLRequest m_request;
    URLProtocolClient* m_client;
};
