#include "tools/demo-service/GuardedTcpServer.h"

#include "tools/demo-service/ServiceSocket.h"

GuardedTcpServer::GuardedTcpServer(const ConnectionLimits& limits, QObject* parent)
    : QTcpServer(parent)
    , m_limits(limits) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new ServiceSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    new ConnectionGuard(socket, m_limits); // owned by the socket
    // Connected before the HTTP server's own slot, which runs right after it.
    connect(socket, &QIODevice::readyRead, this, [this, socket] { m_reading = socket; });
    addPendingConnection(socket);
}
