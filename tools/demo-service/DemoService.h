#pragma once

#include "platform/foundation/BuildSettings.h"
#include "tools/demo-service/ConnectionGuard.h"
#include "tools/demo-service/FaultInjector.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QPointer>
#include <QString>
#include <QUrl>

class GuardedTcpServer;

// The local stand-in for the broadcaster's services: one HTTP server with a group of routes per
// service. Data is generated at start from a fixed seed, so every run serves the same.
class DemoService {
public:
    struct Options {
        QHostAddress host = QHostAddress::LocalHost;
        quint16 port = 0;
        int catalogueSize = 150;
        double sessionLifetime = 3600; // seconds a login session stays valid without a request
        QString mediaDir;              // generated demo streams; empty: none served
        QString usersFile;             // accounts of the account service; empty: none
        double adSignalInterval = 180; // seconds between two ad signals of a live channel
        ConnectionLimits limits;       // sizes and times each connection is held to
        double faultRate = 0;          // share of answers that fail (see FaultInjector)
        quint64 faultSeed = 1;
        QList<FaultInjector::Fault> faultKinds = FaultInjector::allFaults;
    };

    DemoService(const BuildSettings& settings, const Options& options);
    ~DemoService();

    // Binds and starts serving; false when the address cannot be bound.
    bool listen();
    quint16 port() const { return m_port; }
    // "http://HOST:PORT", without a trailing slash.
    QString baseURL() const;

    QHttpServer& server() { return m_server; }
    const BuildSettings& settings() const { return m_settings; }
    const Options& options() const { return m_options; }
    // Its rate can change while the service runs.
    FaultInjector& faults() { return m_faults; }

    // The catalogue client token of "auth_token", compared in constant time.
    bool hasClientToken(const QHttpServerRequest& request) const;
    static QHttpServerResponse unauthorized();
    static QHttpServerResponse notFound();
    static QHttpServerResponse
    json(const QJsonValue& value,
         QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok);

    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

private:
    BuildSettings m_settings;
    Options m_options;
    QHttpServer m_server;
    FaultInjector m_faults;
    QPointer<GuardedTcpServer> m_listener;
    quint16 m_port = 0;
};
