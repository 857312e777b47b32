#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

class QTcpSocket;
class Timer;

// What one connection may cost the service.
struct ConnectionLimits {
    qint64 maximumHeadBytes = 16 * 1024;       // request line and headers; beyond: 431
    qint64 maximumBodyBytes = 4 * 1024 * 1024; // beyond: 413
    double idleTimeout = 30;                   // seconds without a byte either way
    double requestTimeout = 30;                // seconds from a request's first byte to its last
};

// Watches one connection of the HTTP server, which buffers whatever arrives and never closes a
// connection by itself: a request whose head or body is too large is answered 431 or 413, and one
// that does not arrive whole in time 408, before the server reads more, and the connection is
// closed; a connection that stays silent is closed.
//
// It sees the bytes before the server does (its slot is connected first). The server reads each
// request inside a socket transaction, so an open transaction means a request is under way.
class ConnectionGuard : public QObject {
    Q_OBJECT
public:
    ConnectionGuard(QTcpSocket* socket, const ConnectionLimits& limits);
    ~ConnectionGuard() override;

private:
    void onReadyRead();
    void startRequest();
    void readHead(qint64 arrived);
    void noteActivity();
    void onBytesWritten();
    void discard();
    void checkTime();
    void scheduleCheck(double at);
    void refuse(int status, const QByteArray& reason, const QByteArray& why);
    void close();

    QTcpSocket* m_socket;
    ConnectionLimits m_limits;
    QByteArray m_head;       // the request's head so far, up to the limit
    qint64 m_headBytes = -1; // its size once complete
    qint64 m_received = 0;   // bytes of the request so far
    qint64 m_discarded = 0;  // bytes dropped after a refusal
    double m_lastActivity = 0;
    double m_requestStarted = 0;
    bool m_refused = false;
    std::shared_ptr<Timer> m_check;
};
