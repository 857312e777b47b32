#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A scripted HTTP server on 127.0.0.1 for client tests: each path answers with a status, headers
// and body, optionally late, cut short or not at all; every request it gets is recorded.
class FixtureServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;      // decoded, without the query
        QByteArray target; // as sent: path and query
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
        // The body read as a form (name=value&...).
        QUrlQuery form() const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0;
        qint64 cutBodyAfter = -1; // close the connection after this many body bytes
        bool hang = false;        // never answer
        bool closeAtOnce = false; // close the connection without answering
        // A Content-Length other than the body's; the connection then stays open after the body.
        qint64 declaredLength = -1;
        // After the body, this many more bytes ("x") made as the client takes them, with no
        // Content-Length: the end of the body is the end of the connection.
        qint64 streamedBytes = 0;
        // The body a few bytes at a time, one piece every dripIntervalMs.
        int dripIntervalMs = 0;
        qint64 dripBytes = 1;

        Response& withHeader(const QByteArray& name, const QByteArray& value);

        static Response json(const QByteArray& body, int status = 200);
        static Response text(const QByteArray& body, int status = 200);
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FixtureServer(QObject* parent = nullptr);
    ~FixtureServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:PORT"
    QString baseURL() const;

    // Answers for a path ("/urls.json"); a queued answer is used once, before the lasting one.
    void on(const QString& path, const Response& response);
    void on(const QString& path, Handler handler);
    void enqueue(const QString& path, const Response& response);
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    const QList<Request>& requests() const { return m_requests; }
    // Bytes of bodies written to clients so far, streamed and dripped ones included.
    qint64 bodyBytesWritten() const { return m_bodyBytesWritten; }
    QList<Request> requestsTo(const QString& path) const;
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);
    Response responseFor(const Request& request);
    void write(QTcpSocket* socket, const Response& response);
    void writeBody(QTcpSocket* socket, const QByteArray& bytes);
    void stream(QTcpSocket* socket, qint64 left);
    void drip(QTcpSocket* socket, QByteArray left, const Response& response);

    QTcpServer m_server;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QList<Response>> m_queued;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    qint64 m_bodyBytesWritten = 0;
};
