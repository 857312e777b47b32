#pragma once

#include "tools/demo-service/ConnectionGuard.h"
#include "tools/demo-service/ServiceSocket.h"

#include <QPointer>
#include <QTcpServer>

// The HTTP server's listening socket: every connection it accepts gets its guard before the HTTP
// server sees it.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(const ConnectionLimits& limits, QObject* parent = nullptr);

    // The connection whose bytes the HTTP server is reading now. The server answers a request
    // while it reads it, so an answer being made belongs to this connection.
    ServiceSocket* socketBeingRead() const { return m_reading; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    ConnectionLimits m_limits;
    QPointer<ServiceSocket> m_reading;
};
