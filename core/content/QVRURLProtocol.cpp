/*
 * Reloads a request through HTTPClient and replays the outcome to the protocol's client as
 * response, data and finish, or as an error. startLoading marks its copy of the request, and
 * canInitWithRequest turns marked requests away. The last response and body are also kept in the
 * object.
 */
#include "core/content/QVRURLProtocol.h"

QVRURLProtocol::~QVRURLProtocol() {
    stopLoading();
}

bool QVRURLProtocol::canInitWithRequest(const URLRequest& request) {
    // Without this test the marked copy sent by startLoading could be taken up by this protocol
    // again, and loading would never reach the network.
    return !propertyForKey(QVRURLProtocolHandledKey, request).isValid();
}

URLRequest QVRURLProtocol::canonicalRequestForRequest(const URLRequest& request) {
    return request;
}

bool QVRURLProtocol::requestIsCacheEquivalent(const URLRequest& a, const URLRequest& b) {
    return URLProtocol::requestIsCacheEquivalent(a, b);
}

void QVRURLProtocol::startLoading() {
    URLRequest marked = request();
    setProperty(true, QVRURLProtocolHandledKey, marked);
    m_hasConnection = true;
    m_connection = HTTPClient::enqueueRequest(
        marked,
        [this](const HTTPResponse& response, const QByteArray& body) {
            m_hasConnection = false;
            m_response = response;
            m_mutableData.clear();
            client()->didReceiveResponse(response,
                                         URLProtocolClient::CacheStoragePolicy::NotAllowed);
            client()->didLoadData(body);
            m_mutableData.append(body);
            client()->didFinishLoading();
        },
        [this](const Error& error) {
            m_hasConnection = false;
            // Any status is a response to pass on, not a failure of the load.
            if (error.domain() == HTTPClientErrorDomain &&
                error.userInfo().contains(HTTPResponseStatusCodeKey)) {
                // The status came in as an error, so the response is rebuilt from the error's user
                // info. A 404 handled here reaches the client in the same order as a success:
                // response, body, finish.
                HTTPResponse response;
                response.statusCode = error.userInfo().value(HTTPResponseStatusCodeKey).toInt();
                response.url = error.userInfo().value(NSURLErrorFailingURLErrorKey).toUrl();
                const QVariantMap headers = error.userInfo().value(HTTPResponseHeadersKey).toMap();
                for (auto it = headers.cbegin(); it != headers.cend(); ++it)
                    response.headers.append(
                        {it.key().toLatin1(), it.value().toString().toLatin1()});
                const QByteArray body = error.userInfo().value(HTTPResponseBodyKey).toByteArray();
                m_response = response;
                m_mutableData = body;
                client()->didReceiveResponse(response,
                                             URLProtocolClient::CacheStoragePolicy::NotAllowed);
                client()->didLoadData(body);
                client()->didFinishLoading();
                return;
            }
            client()->didFailWithError(error);
        });
}

void QVRURLProtocol::stopLoading() {
    // The handlers of the running operation hold a plain pointer to this object, which is why the
    // destructor comes through here too.
    m_connection.cancel();
    m_hasConnection = false;
}
