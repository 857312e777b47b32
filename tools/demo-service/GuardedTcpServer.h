#pragma once

#include "tools/demo-service/ConnectionGuard.h"

#include <QTcpServer>

// The HTTP server's listening socket: every connection it accepts gets its guard before the HTTP
// server sees it.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(const ConnectionLimits& limits, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    ConnectionLimits m_limits;
};
