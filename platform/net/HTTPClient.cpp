/*
 * Builds requests from a base URL, default headers and parameters, sends them and hands the
 * outcome to a success or a failure block. enqueueRequest moves to the main thread if needed and
 * calls send, which starts a network reply and connects its signals to the helpers above it. Those
 * helpers share one Transfer per reply, which gathers the body and records why the reply was
 * stopped; the finished handler reads it to choose the outcome. The operation's State outlives a
 * single reply, so one cancel also covers the repeats after a 401.
 */
#include "platform/net/HTTPClient.h"

#include "platform/foundation/ContextGuard.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Timer.h"
#include "platform/net/NetworkAccess.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// Shared by the caller's HTTPOperation, the posted closures and the finished handler, so it lives
// as long as the last of them. The reply is deleted soon after it finishes, and the QPointer then
// turns null, so a late cancel finds nothing to abort.
struct HTTPOperation::State {
    QPointer<QNetworkReply> reply;
    bool cancelled = false;
};

// Does nothing for a default-built operation, which has no state, or for one already cancelled.
void HTTPOperation::cancel() {
    if (!m_state || m_state->cancelled)
        return;
    // The flag must be set before the abort: abort() makes the reply emit finished(), and the
    // handler there stays silent only if it sees the flag.
    m_state->cancelled = true;
    if (m_state->reply)
        m_state->reply->abort();
}

bool HTTPOperation::isCancelled() const {
    return m_state && m_state->cancelled;
}

namespace {

// Copied into a request when requestWithMethod builds it, so a change reaches later requests only.
double g_defaultTimeout = 60.0;
constexpr qint64 kReadBuffer = 1024 * 1024;

using OperationState = std::shared_ptr<HTTPOperation::State>;

QByteArray encode(const QString& text, const QByteArray& keep = {}) {
    return QUrl::toPercentEncoding(text, keep);
}

// Booleans become "1" and "0" where QVariant's own text would be "true" and "false". Sixteen
// significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3".
QString valueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 16);
    default:
        return value.toString();
    }
}

// Flattens nested values by recursion, growing the key on the way down: {"ids": [1, 2]} gives
// ids[]=1 and ids[]=2, and {"user": {"name": "x"}} gives user[name]=x. An empty list or map adds
// no pair at all.
void appendPairs(QList<QByteArray>& pairs, const QString& key, const QVariant& value) {
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant& element : value.toList())
            appendPairs(pairs, key + QStringLiteral("[]"), element);
        return;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            appendPairs(pairs, key + u'[' + it.key() + u']', it.value());
        return;
    }
    // Brackets in the key stay readable because they carry the nesting; in the value they are
    // percent-encoded like other reserved characters.
    pairs.append(encode(key, "[]") + '=' + encode(valueText(value)));
}

// The time-out flag outranks the reply's code, because a time-out is carried out by abort(), which
// Qt reports as OperationCanceledError; without the flag it would read as a cancellation. Codes
// not listed become a bad server response.
Error transportError(QNetworkReply::NetworkError code, const QUrl& url, const QString& text,
                     bool timedOut) {
    qint64 mapped = NSURLErrorUnknown;
    if (timedOut) {
        mapped = NSURLErrorTimedOut;
    } else {
        switch (code) {
        case QNetworkReply::ConnectionRefusedError:
            mapped = NSURLErrorCannotConnectToHost;
            break;
        case QNetworkReply::HostNotFoundError:
            mapped = NSURLErrorCannotFindHost;
            break;
        case QNetworkReply::TimeoutError:
            mapped = NSURLErrorTimedOut;
            break;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
            mapped = NSURLErrorNetworkConnectionLost;
            break;
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            mapped = NSURLErrorNotConnectedToInternet;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            mapped = NSURLErrorSecureConnectionFailed;
            break;
        case QNetworkReply::ProtocolUnknownError:
            mapped = NSURLErrorUnsupportedURL;
            break;
        case QNetworkReply::OperationCanceledError:
            mapped = NSURLErrorCancelled;
            break;
        default:
            mapped = NSURLErrorBadServerResponse;
            break;
        }
    }
    return Error(
        NSURLErrorDomain, mapped,
        {{NSLocalizedDescriptionKey, timedOut ? QStringLiteral("The request timed out.") : text},
         {NSURLErrorFailingURLErrorKey, url}});
}

Error statusError(const HTTPResponse& response, const QByteArray& body) {
    QVariantMap headers;
    // Header bytes are read as Latin-1, which maps every byte to one character. Should a name
    // occur twice, the later value replaces the earlier one in the map.
    for (const auto& [key, value] : response.headers)
        headers.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return Error(
        HTTPClientErrorDomain, NSURLErrorBadServerResponse,
        {{NSLocalizedDescriptionKey,
          QStringLiteral("Expected status code in (200-299), got %1").arg(response.statusCode)},
         {NSURLErrorFailingURLErrorKey, response.url},
         {HTTPResponseStatusCodeKey, response.statusCode},
         {HTTPResponseHeadersKey, headers},
         {HTTPResponseBodyKey, body}});
}

// Posts the failure instead of calling it on the spot, so enqueueRequest can return its operation
// first. The flag is read when the block's turn comes, so a cancel made in the meantime still
// suppresses it.
void failLater(const OperationState& state, HTTPClient::Failure failure, Error error) {
    if (!failure)
        return;
    MainThread::post(nullptr, [state, failure = std::move(failure), error] {
        if (!state->cancelled)
            failure(error);
    });
}

// What one reply gathers while it runs. A reply stopped for a reason of its own carries that
// reason as its error.
struct Transfer {
    QByteArray body;
    // The most bytes the body may hold; send sets it from the request. At 0 only an empty body is
    // accepted.
    qint64 limit = 0;
    bool timedOut = false;
    // Tests as false until stop() stores a reason. It and timedOut exclude each other, since
    // whichever comes first blocks the other.
    Error refusal;
    std::shared_ptr<Timer> deadline;
};

Error tooLongError(const QUrl& url, qint64 limit) {
    return Error(NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum,
                 {{NSLocalizedDescriptionKey,
                   QStringLiteral("The answer is longer than the %1 bytes this request accepts.")
                       .arg(limit)},
                  {NSURLErrorFailingURLErrorKey, url}});
}

// Ends a reply with a reason of our own; the first reason wins. The reason is stored before the
// abort because the finished handler, which abort() sets off, reports it in place of Qt's
// cancellation error. The partial body is dropped, as no block will receive it.
void stop(QNetworkReply* reply, Transfer& transfer, const Error& reason) {
    if (transfer.refusal || transfer.timedOut)
        return;
    transfer.refusal = reason;
    transfer.body = QByteArray();
    reply->abort();
}

// What arrived so far, unless it makes the body too long.
void take(QNetworkReply* reply, Transfer& transfer) {
    if (transfer.refusal || transfer.timedOut || !reply->isOpen())
        return;
    // Compares with the room left, which is never negative because the body never grows past the
    // limit. With a limit of 100 and 60 bytes held, 40 waiting bytes are taken and 41 stop the
    // reply.
    if (reply->bytesAvailable() > transfer.limit - transfer.body.size()) {
        stop(reply, transfer, tooLongError(reply->url(), transfer.limit));
        return;
    }
    transfer.body += reply->readAll();
}

// A declared length over the bound fails the request before any of the body is read.
void checkDeclaredLength(QNetworkReply* reply, Transfer& transfer) {
    if (reply->operation() == QNetworkAccessManager::HeadOperation)
        return;
    bool known = false;
    const qint64 declared = reply->rawHeader("Content-Length").toLongLong(&known);
    // Without a readable Content-Length there is nothing to compare here, and take() enforces the
    // bound as the bytes arrive.
    if (known && declared > transfer.limit)
        stop(reply, transfer, tooLongError(reply->url(), transfer.limit));
}

// Qt's no-less-safe rule first, then the request's own check.
void checkRedirect(QNetworkReply* reply, Transfer& transfer, const URLRequest::RedirectCheck& check,
                   const QUrl& target) {
    if (reply->url().scheme() == QLatin1String("https") &&
        target.scheme() != QLatin1String("https")) {
        stop(reply, transfer,
             Error(NSURLErrorDomain, NSURLErrorAppTransportSecurityRequiresSecureConnection,
                   {{NSLocalizedDescriptionKey,
                     QStringLiteral("A secure request was redirected to an insecure address.")},
                    {NSURLErrorFailingURLErrorKey, target}}));
        return;
    }
    // The check answers with an Error: an empty one lets the redirect pass, any other becomes the
    // request's failure.
    if (const Error refused = check(target)) {
        stop(reply, transfer, refused);
        return;
    }
    // Under the user-verified policy set in send, Qt follows the redirect only after this signal.
    emit reply->redirectAllowed();
}

// Starts two clocks for the reply: an idle one that each sign of progress restarts, and a deadline
// that nothing extends. With a time-out of 60 s, the idle clock runs out after 60 s of silence and
// the deadline after 300 s in total.
void watch(QNetworkReply* reply, const URLRequest& request,
           const std::shared_ptr<Transfer>& transfer) {
    // As a child of the reply the timer is destroyed with it, so it cannot fire on a deleted
    // reply.
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    // Seconds are rounded to whole milliseconds: 0.25 becomes 250.
    idle->setInterval(std::chrono::milliseconds(std::llround(request.timeoutInterval * 1000.0)));
    const auto timeOut = [reply, transfer] {
        if (transfer->refusal || transfer->timedOut)
            return;
        // Set before the abort for the same reason as in stop(): the finished handler must find
        // it.
        transfer->timedOut = true;
        transfer->body = QByteArray();
        reply->abort();
    };
    QObject::connect(idle, &QTimer::timeout, reply, timeOut);
    const auto restart = [idle] { idle->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, idle, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, idle, restart);
    idle->start();
    // Progress restarts the idle time-out; a server sending a byte now and then would hold the
    // request open for ever without a bound on the whole.
    transfer->deadline =
        Timer::scheduledTimer(request.timeoutInterval * HTTPClient::kTransferDeadlineFactor, false,
                              reply, [timeOut](Timer&) { timeOut(); });
}

void send(const OperationState& state, const URLRequest& request, HTTPClient::Success success,
          HTTPClient::Failure failure, HTTPClient::ChallengeHandler challengeHandler,
          int authenticationFailures);

// The request once more with the credential the handler gave, if it gave one the client can send.
std::optional<URLRequest> answeredChallenge(const URLRequest& request, const HTTPResponse& response,
                                            const HTTPClient::ChallengeHandler& handler,
                                            int failures) {
    // The count of earlier failures starts at 0, so the handler hears the 401s numbered 0, 1 and
    // 2. A fourth finds the count at 3 and is passed on as a failure, which bounds a request to
    // four sendings.
    if (response.statusCode != 401 || !handler ||
        failures >= HTTPClient::maximumAuthenticationAttempts)
        return std::nullopt;
    URLAuthenticationChallenge challenge =
        URLAuthenticationChallenge::fromResponse(response.url, response.headers, failures);
    // The handler answers by changing the challenge before it returns; a credential set later is
    // not seen, as the challenge is a local object.
    handler(challenge);
    if (!challenge.hasCredential() || challenge.protectionSpace().authenticationMethod !=
                                          URLProtectionSpace::BasicAuthenticationMethod)
        return std::nullopt;
    URLRequest again = request;
    // After redirects the address that asked may differ from the one first requested, so the
    // repeat goes straight to it.
    again.url = response.url;
    // Basic credentials are "user:password" in UTF-8, then base64: user "a" with password "b" is
    // sent as "Basic YTpi".
    again.setValue("Authorization",
                   "Basic " + (challenge.user() + u':' + challenge.password()).toUtf8().toBase64());
    return again;
}

// Starts one attempt and leaves the rest to the reply's signals. It runs on the main thread,
// either directly from enqueueRequest, through its post, or again from the finished handler with a
// higher failure count.
void send(const OperationState& state, const URLRequest& request, HTTPClient::Success success,
          HTTPClient::Failure failure, HTTPClient::ChallengeHandler challengeHandler,
          int authenticationFailures) {
    // Catches a cancel made while the request was waiting for the main thread, or by the challenge
    // handler just before a repeat.
    if (state->cancelled)
        return;
    // Also catches the empty URL that URLForPath gives for an unusable base. These returns come
    // before the activity count is raised, so there is nothing to undo.
    if (!request.url.isValid() || request.url.scheme().isEmpty() || request.url.host().isEmpty()) {
        failLater(state, std::move(failure), HTTPClient::badURLError(request.url));
        return;
    }

    QNetworkRequest qrequest(request.url);
    for (const auto& [key, value] : request.headers)
        qrequest.setRawHeader(key, value);
    // Only a request with its own check has to approve each redirect; the others keep Qt's default
    // policy.
    if (request.redirectCheck)
        qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = NetworkAccess::manager().sendCustomRequest(
        qrequest, request.method.toLatin1(), request.body);
    // Each attempt replaces the reply here, so cancel() aborts the one now running.
    state->reply = reply;

    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    // Balanced by the decrement in the finished handler, which runs before any of its returns.
    indicator.incrementActivityCount();

    // A fresh Transfer for each attempt, so a repeat after a 401 starts with an empty body, full
    // time and no stored reason.
    const auto transfer = std::make_shared<Transfer>();
    // A negative bound counts as 0. The buffer size set below is one byte over the limit so that
    // an overlong body can show itself, and so that it never becomes 0, which Qt takes to mean
    // unlimited.
    transfer->limit = std::max<qint64>(0, request.maximumResponseLength);
    // The body is taken as it comes; the reply holds no more than this in the meantime.
    reply->setReadBufferSize(std::min<qint64>(transfer->limit + 1, kReadBuffer));
    watch(reply, request, transfer);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, transfer] { checkDeclaredLength(reply, *transfer); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, transfer] { take(reply, *transfer); });
    if (request.redirectCheck)
        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [reply, transfer, check = request.redirectCheck](const QUrl& target) {
                             checkRedirect(reply, *transfer, check, target);
                         });

    // Decides the outcome in a fixed order: cancelled, refused, transport failure, connection
    // lost, challenge answered, bad status, success. At most one block is called per attempt, and
    // none when a repeat is sent.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, state, transfer, request, authenticationFailures,
         challengeHandler = std::move(challengeHandler), success = std::move(success),
         failure = std::move(failure)] {
            // Deferred because the reply is still emitting this signal and is read further down.
            reply->deleteLater();
            transfer->deadline->invalidate();
            // Comes before the cancelled check, or each cancelled request would leave the count
            // one too high.
            NetworkActivityIndicatorManager::sharedManager().decrementActivityCount();
            if (state->cancelled)
                return;
            // Collects bytes that no readyRead has delivered yet. This can itself find the body
            // too long, so it has to precede the refusal check.
            take(reply, *transfer);
            if (transfer->refusal) {
                if (failure)
                    failure(transfer->refusal);
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Qt also reports an error for statuses such as 404. If a status arrived, the server
            // did answer, and the status decides below; a time-out counts as a transport failure
            // even then.
            const bool transportFailed =
                transfer->timedOut ||
                (!status.isValid() && reply->error() != QNetworkReply::NoError);
            if (transportFailed) {
                if (failure)
                    failure(transportError(reply->error(), reply->url(), reply->errorString(),
                                           transfer->timedOut));
                return;
            }
            HTTPResponse response;
            response.statusCode = status.toInt();
            response.url = reply->url();
            response.headers = reply->rawHeaderPairs();
            // A status line with a body cut short is still a lost connection.
            if (reply->error() == QNetworkReply::RemoteHostClosedError) {
                if (failure)
                    failure(
                        transportError(reply->error(), reply->url(), reply->errorString(), false));
                return;
            }
            const QByteArray body = std::exchange(transfer->body, QByteArray());
            // A 401 that is answered ends here: its body is dropped and neither block hears of it.
            if (const std::optional<URLRequest> again = answeredChallenge(
                    request, response, challengeHandler, authenticationFailures)) {
                // The same state goes along, so the operation the caller holds still cancels the
                // repeat. The blocks are copied, since a lambda that is not mutable cannot move
                // its captures out.
                send(state, *again, success, failure, challengeHandler, authenticationFailures + 1);
                return;
            }
            // A 401 that was not answered arrives here too, as does a redirect status that was not
            // followed.
            if (response.statusCode < 200 || response.statusCode > 299) {
                if (failure)
                    failure(statusError(response, body));
                return;
            }
            if (success)
                success(response, body);
        });
}

} // namespace

HTTPClient::HTTPClient(const QUrl& baseURL)
    : m_baseURL(normalizedBaseURL(baseURL)) {
    // Starting values that requestWithMethod copies into every request; setDefaultHeader can
    // replace or remove them.
    m_defaults.setValue("Accept-Language", "en;q=1");
    m_defaults.setValue("User-Agent", "qvr/1.0");
}

HTTPClient::~HTTPClient() = default;

void HTTPClient::setDefaultHeader(const QByteArray& header, const QString& value) {
    // Null and empty differ: QString() removes the header, while "" sets it to an empty value.
    // Removal ignores case, so "user-agent" also removes "User-Agent".
    if (value.isNull()) {
        m_defaults.headers.removeIf([&](const auto& entry) {
            return entry.first.compare(header, Qt::CaseInsensitive) == 0;
        });
        return;
    }
    m_defaults.setValue(header, value.toUtf8());
}

QByteArray HTTPClient::defaultValueForHeader(const QByteArray& header) const {
    return m_defaults.value(header);
}

QUrl HTTPClient::normalizedBaseURL(const QUrl& url) {
    QUrl normalized = url;
    const QString path = normalized.path();
    if (!path.isEmpty() && !path.endsWith(u'/'))
        normalized.setPath(path + u'/');
    return normalized;
}

QUrl HTTPClient::URLForPath(const QUrl& baseURL, const QString& path) {
    if (!baseURL.isValid() || baseURL.isEmpty())
        return {};
    return normalizedBaseURL(baseURL).resolved(QUrl(path));
}

QByteArray HTTPClient::queryStringFromParameters(const QVariantMap& parameters) {
    QList<QByteArray> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        appendPairs(pairs, it.key(), it.value());
    return pairs.join('&');
}

double HTTPClient::defaultTimeoutInterval() {
    return g_defaultTimeout;
}

void HTTPClient::setDefaultTimeoutInterval(double seconds) {
    g_defaultTimeout = seconds;
}

// The comparison is case-sensitive, so methods are expected in upper case; anything else sends its
// parameters in the body.
bool HTTPClient::parametersGoInQuery(const QString& method) {
    return method == QLatin1String("GET") || method == QLatin1String("HEAD") ||
           method == QLatin1String("DELETE");
}

Error HTTPClient::badURLError(const QUrl& url) {
    return Error(NSURLErrorDomain, NSURLErrorBadURL,
                 {{NSLocalizedDescriptionKey, QStringLiteral("unsupported URL")},
                  {NSURLErrorFailingURLErrorKey, url}});
}

// Works on a copy of the defaults, so changing the result leaves the client as it was. Without
// parameters it returns early, with no form body and no content type, even for POST.
URLRequest HTTPClient::requestWithMethod(const QString& method, const QString& path,
                                         const QVariantMap& parameters) const {
    URLRequest request = m_defaults;
    request.timeoutInterval = g_defaultTimeout;
    request.method = method;
    request.url = URLForPath(m_baseURL, path);
    if (parameters.isEmpty())
        return request;
    const QByteArray encoded = queryStringFromParameters(parameters);
    if (parametersGoInQuery(method)) {
        // A query already in the path is kept in front: "items?sort=a" with page = 2 becomes
        // "sort=a&page=2". The text is percent-encoded by then, hence the strict parsing, which
        // does not try to repair it.
        const QByteArray existing = request.url.query(QUrl::FullyEncoded).toLatin1();
        request.url.setQuery(existing.isEmpty() ? QString::fromLatin1(encoded)
                                                : QString::fromLatin1(existing + '&' + encoded),
                             QUrl::StrictMode);
        return request;
    }
    request.setValue("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    request.body = encoded;
    return request;
}

HTTPOperation HTTPClient::enqueueRequest(const URLRequest& request, const QObject* context,
                                         Success success, Failure failure,
                                         ChallengeHandler challengeHandler) {
    // Without a context there is nothing to tie the blocks to, so they go on unwrapped.
    if (!context)
        return enqueueRequest(request, std::move(success), std::move(failure),
                              std::move(challengeHandler));
    // A block is wrapped only if one was given. An empty one has to stay empty, because later code
    // tests for that, for example to treat a 401 without a handler as a plain failure.
    Success tiedSuccess;
    if (success)
        tiedSuccess = tiedToContext(context, std::move(success));
    Failure tiedFailure;
    if (failure)
        tiedFailure = tiedToContext(context, std::move(failure));
    ChallengeHandler tiedHandler;
    if (challengeHandler)
        tiedHandler = tiedToContext(context, std::move(challengeHandler));
    return enqueueRequest(request, std::move(tiedSuccess), std::move(tiedFailure),
                          std::move(tiedHandler));
}

HTTPOperation HTTPClient::enqueueRequest(const URLRequest& request, Success success,
                                         Failure failure, ChallengeHandler challengeHandler) {
    HTTPOperation operation;
    // Created before any change of thread, so the returned operation can be cancelled at once,
    // even while the request is still queued.
    operation.m_state = std::make_shared<HTTPOperation::State>();
    const OperationState state = operation.m_state;
    if (!MainThread::isCurrent()) {
        // The closure holds copies of the state and the request, so neither the caller nor the
        // client has to outlive the wait.
        MainThread::post(nullptr, [state, request, success = std::move(success),
                                   failure = std::move(failure),
                                   challengeHandler = std::move(challengeHandler)]() mutable {
            send(state, request, std::move(success), std::move(failure),
                 std::move(challengeHandler), 0);
        });
        return operation;
    }
    send(state, request, std::move(success), std::move(failure), std::move(challengeHandler), 0);
    return operation;
}

void HTTPClient::getPath(const QString& path, const QVariantMap& parameters, const QObject* context,
                         Success success, Failure failure) const {
    // The returned operation is dropped, so a request made this way cannot be cancelled; a caller
    // who needs that uses enqueueRequest. Dropping it does not stop the request.
    enqueueRequest(requestWithMethod(QStringLiteral("GET"), path, parameters), context,
                   std::move(success), std::move(failure));
}

void HTTPClient::getPath(const QString& path, const QVariantMap& parameters, Success success,
                         Failure failure) const {
    getPath(path, parameters, nullptr, std::move(success), std::move(failure));
}

void HTTPClient::postPath(const QString& path, const QVariantMap& parameters,
                          const QObject* context, Success success, Failure failure) const {
    enqueueRequest(requestWithMethod(QStringLiteral("POST"), path, parameters), context,
                   std::move(success), std::move(failure));
}

void HTTPClient::postPath(const QString& path, const QVariantMap& parameters, Success success,
                          Failure failure) const {
    postPath(path, parameters, nullptr, std::move(success), std::move(failure));
}
