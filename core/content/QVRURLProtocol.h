#pragma once

#include "platform/net/HTTPClient.h"
#include "platform/net/URLProtocol.h"

// A pass-through protocol: loads a marked copy of each request and hands everything on to its
// client unchanged. The application does not register it.
class QVRURLProtocol : public URLProtocol {
public:
    using URLProtocol::URLProtocol;
    ~QVRURLProtocol() override;

    static bool canInitWithRequest(const URLRequest& request);
    static URLRequest canonicalRequestForRequest(const URLRequest& request);
    static bool requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b);

    void startLoading() override;
    void stopLoading() override;

    const HTTPResponse& response() const { return m_response; }
    const QByteArray& mutableData() const { return m_mutableData; }
    bool hasConnection() const { return m_hasConnection; }

private:
    HTTPOperation m_connection;
    bool m_hasConnection = false;
    HTTPResponse m_response;
    QByteArray m_mutableData;
};

inline const QString QVRURLProtocolHandledKey = QStringLiteral("QVRURLProtocolHandledKey");
