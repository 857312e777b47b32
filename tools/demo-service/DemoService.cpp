/*
 * Assembles the HTTP server and supplies the helpers its route groups share. The constructor
 * registers the routes and the hook that passes responses through the fault injector; listen()
 * then opens the port, and only after that is baseURL() usable. Route handlers come back here for
 * the token check, the addresses and the JSON answers.
 */
#include "tools/demo-service/DemoService.h"

#include "tools/demo-service/AccountRoutes.h"
#include "tools/demo-service/CatalogueRoutes.h"
#include "tools/demo-service/ConfigRoutes.h"
#include "tools/demo-service/GuardedTcpServer.h"
#include "tools/demo-service/HelpRoutes.h"
#include "tools/demo-service/MediaRoutes.h"
#include "tools/demo-service/ReportRoutes.h"
#include "tools/demo-service/TermsRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

DemoService::DemoService(const BuildSettings& settings, const Options& options)
    : m_settings(settings)
    , m_options(options)
    , m_faults(options.faultRate, options.faultSeed, options.faultKinds) {
    ConfigRoutes::install(*this);
    CatalogueRoutes::install(*this);
    AccountRoutes::install(*this);
    ReportRoutes::install(*this);
    MediaRoutes::install(*this);
    TermsRoutes::install(*this);
    HelpRoutes::install(*this);
    // Paths without a route get a bare 404 status, unlike notFound(), which sends a JSON body.
    m_server.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
    // The injector receives the socket now being read along with the response. The listener
    // pointer is null until listen() succeeds, so it is tested first.
    m_server.afterRequest(
        [this](QHttpServerResponse&& response, const QHttpServerRequest& request) {
            return m_faults.apply(std::move(response), request,
                                  m_listener ? m_listener->socketBeingRead() : nullptr);
        });
}

DemoService::~DemoService() = default;

bool DemoService::listen() {
    // Until the server takes it over, the unique_ptr owns the listener and frees it when binding
    // fails.
    auto socket = std::make_unique<GuardedTcpServer>(m_options.limits);
    if (!socket->listen(m_options.host, m_options.port))
        return false;
    // Read back from the socket because the default option, port 0, lets the system choose a free
    // one.
    m_port = socket->serverPort();
    m_listener = socket.get();
    m_server.bind(socket.release()); // the HTTP server takes it as its child
    return true;
}

QString DemoService::baseURL() const {
    QString host = m_options.host.toString();
    // An IPv6 host needs brackets in a URL, or its colons would run into the one before the port.
    if (m_options.host.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("http://%1:%2").arg(host).arg(m_port);
}

bool DemoService::constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR and no early exit, so the time does not show where the
    // first mismatch lies. Comparing "ab" with "cb" leaves 2 from the first byte, and the equal
    // second byte cannot clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool DemoService::hasClientToken(const QHttpServerRequest& request) const {
    const QByteArray expected = m_settings.catalogueClientToken.toUtf8();
    // With no token configured, every request is refused. Without this test a request lacking the
    // header would compare equal to the empty setting.
    if (expected.isEmpty())
        return false;
    return constantTimeEquals(request.value("auth_token"), expected);
}

QHttpServerResponse DemoService::unauthorized() {
    return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("unauthorized")}},
                QHttpServerResponder::StatusCode::Unauthorized);
}

QHttpServerResponse DemoService::notFound() {
    return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}},
                QHttpServerResponder::StatusCode::NotFound);
}

QHttpServerResponse DemoService::json(const QJsonValue& value,
                                      QHttpServerResponder::StatusCode status) {
    // QJsonDocument holds only an object or an array, so any other value produces an empty body.
    QByteArray body;
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QHttpServerResponse("application/json; charset=utf-8", body, status);
}
