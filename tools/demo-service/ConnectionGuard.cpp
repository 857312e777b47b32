#include "tools/demo-service/ConnectionGuard.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "tools/demo-service/ServiceSocket.h"

#include <QTcpSocket>

#include <algorithm>

#include <sys/socket.h>

namespace {

// The largest "Content-Length" of a head, or -1 without one.
qint64 declaredLength(const QByteArray& head) {
    qint64 length = -1;
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (ok)
            length = std::max(length, value);
    }
    return length;
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, const ConnectionLimits& limits)
    : QObject(socket)
    , m_socket(socket)
    , m_limits(limits) {
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    connect(socket, &QIODevice::bytesWritten, this, &ConnectionGuard::onBytesWritten);
    // The server drops its hold on a socket whose request it could not parse; closed, it goes.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    noteActivity();
    scheduleCheck(m_lastActivity + m_limits.idleTimeout);
}

ConnectionGuard::~ConnectionGuard() {
    if (m_check)
        m_check->invalidate();
}

void ConnectionGuard::onReadyRead() {
    // The server commits its transaction once a request is whole: the next byte starts another.
    if (!m_socket->isTransactionStarted())
        startRequest();
    noteActivity();
    const qint64 arrived = m_socket->bytesAvailable();
    if (m_headBytes < 0)
        readHead(arrived);
    m_received += arrived;
    if (m_refused || m_headBytes < 0)
        return;
    if (m_received - m_headBytes > m_limits.maximumBodyBytes)
        refuse(413, "Payload Too Large", "request body too large");
}

void ConnectionGuard::startRequest() {
    m_head.clear();
    m_headBytes = -1;
    m_received = 0;
    m_requestStarted = Clock::now();
    scheduleCheck(m_requestStarted + std::min(m_limits.idleTimeout, m_limits.requestTimeout));
}

void ConnectionGuard::readHead(qint64 arrived) {
    const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - 3);
    const qint64 room = m_limits.maximumHeadBytes + 4 - m_head.size();
    m_head += m_socket->peek(std::min(arrived, room));
    const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
    if (end < 0 || end > m_limits.maximumHeadBytes) {
        if (m_head.size() > m_limits.maximumHeadBytes)
            refuse(431, "Request Header Fields Too Large", "request head too large");
        return;
    }
    m_headBytes = end + 4;
    if (declaredLength(m_head.left(end)) > m_limits.maximumBodyBytes)
        refuse(413, "Payload Too Large", "request body too large");
}

void ConnectionGuard::noteActivity() {
    m_lastActivity = Clock::now();
}

void ConnectionGuard::onBytesWritten() {
    noteActivity();
    // A refusal ends the sending side once it is out; the peer closes its side when it has read.
    if (m_refused && m_socket->bytesToWrite() == 0)
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

// What still arrives after a refusal is read and dropped, so that closing does not reset the
// connection before the peer has read the answer; a peer that goes on sending is cut off.
void ConnectionGuard::discard() {
    noteActivity();
    m_discarded += m_socket->skip(m_socket->bytesAvailable());
    if (m_discarded > m_limits.maximumBodyBytes)
        close();
}

void ConnectionGuard::checkTime() {
    // An answer the service holds back on purpose is no silence of the peer's.
    if (const auto* socket = qobject_cast<const ServiceSocket*>(m_socket);
        socket && socket->isHolding())
        noteActivity();
    const bool underWay = !m_refused && m_socket->isTransactionStarted();
    const double idleEnd = m_lastActivity + m_limits.idleTimeout;
    const double requestEnd = m_requestStarted + m_limits.requestTimeout;
    const double now = Clock::now();
    if (underWay && now >= requestEnd) {
        refuse(408, "Request Timeout", "request not received in time");
        return;
    }
    if (now >= idleEnd) {
        close();
        return;
    }
    scheduleCheck(underWay ? std::min(idleEnd, requestEnd) : idleEnd);
}

void ConnectionGuard::scheduleCheck(double at) {
    if (m_check)
        m_check->invalidate();
    m_check = Timer::scheduledTimer(std::max(at - Clock::now(), 0.0), false, this,
                                    [this](Timer&) { checkTime(); });
}

void ConnectionGuard::refuse(int status, const QByteArray& reason, const QByteArray& why) {
    m_refused = true;
    // The server reads no more of this connection and gives up the request it was reading.
    QObject::disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->skip(m_socket->bytesAvailable());
    connect(m_socket, &QIODevice::readyRead, this, &ConnectionGuard::discard);
    const QByteArray body = R"({"error":")" + why + R"("})";
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                    "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    scheduleCheck(m_lastActivity + m_limits.idleTimeout);
}

void ConnectionGuard::close() {
    m_socket->abort();
    m_socket->deleteLater();
}
