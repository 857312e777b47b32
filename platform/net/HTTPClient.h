#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/URLAuthenticationChallenge.h"
#include "platform/net/URLRequest.h"

#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

// A running request; cancelling it calls neither of its blocks.
class HTTPOperation {
public:
    HTTPOperation() = default;
    void cancel();
    bool isCancelled() const;

    struct State;

private:
    friend class HTTPClient;
    std::shared_ptr<State> m_state;
};

// A client on a base URL: builds requests (default headers, parameters in the query or as a UTF-8
// form body), sends them through the shared network access and calls back on the main thread.
// A request keeps running when the client that made it is gone. Given a context, its blocks are
// dropped, never run, once the context is destroyed; without one they always run.
class HTTPClient {
public:
    using Success = std::function<void(const HTTPResponse& response, const QByteArray& body)>;
    using Failure = std::function<void(const Error& error)>;
    // Hears a 401 with its challenge. A credential given for a Basic challenge sends the request
    // once more, to the address that asked, with that credential; the next 401 counts one
    // failure more. Unanswered, of another method, or after maximumAuthenticationAttempts, the
    // 401 is the request's failure.
    using ChallengeHandler = std::function<void(URLAuthenticationChallenge& challenge)>;
    static constexpr int maximumAuthenticationAttempts = 3;

    explicit HTTPClient(const QUrl& baseURL);
    virtual ~HTTPClient();

    const QUrl& baseURL() const { return m_baseURL; }

    // A null value removes the header.
    void setDefaultHeader(const QByteArray& header, const QString& value);
    QByteArray defaultValueForHeader(const QByteArray& header) const;

    virtual URLRequest requestWithMethod(const QString& method, const QString& path,
                                         const QVariantMap& parameters) const;

    // The whole transfer of a request may take this many times its idle time-out.
    static constexpr int kTransferDeadlineFactor = 5;

    // Success for a status of 200-299; everything else fails with an NSURLErrorDomain error
    // (transport, time-out, a body over the request's bound, a refused redirect) or an
    // HTTPClientErrorDomain error whose user info holds the status.
    static HTTPOperation enqueueRequest(const URLRequest& request, const QObject* context,
                                        Success success, Failure failure,
                                        ChallengeHandler challengeHandler = {});
    static HTTPOperation enqueueRequest(const URLRequest& request, Success success, Failure failure,
                                        ChallengeHandler challengeHandler = {});

    void getPath(const QString& path, const QVariantMap& parameters, const QObject* context,
                 Success success, Failure failure) const;
    void getPath(const QString& path, const QVariantMap& parameters, Success success,
                 Failure failure) const;
    void postPath(const QString& path, const QVariantMap& parameters, const QObject* context,
                  Success success, Failure failure) const;
    void postPath(const QString& path, const QVariantMap& parameters, Success success,
                  Failure failure) const;

    // A base URL with a non-empty path gets a trailing "/", so relative paths append to it.
    static QUrl normalizedBaseURL(const QUrl& url);
    static QUrl URLForPath(const QUrl& baseURL, const QString& path);
    // Sorted by key, UTF-8 and percent-encoded: "a=1&b=x%20y"; lists as "key[]=".
    static QByteArray queryStringFromParameters(const QVariantMap& parameters);
    static bool parametersGoInQuery(const QString& method);
    // What a request to a URL without scheme or host fails with: NSURLErrorBadURL.
    static Error badURLError(const QUrl& url);

    // The transfer time-out of requests built from now on (60 s unless changed).
    static double defaultTimeoutInterval();
    static void setDefaultTimeoutInterval(double seconds);

private:
    QUrl m_baseURL;
    URLRequest m_defaults;
};
