/*
 * Accepts loopback connections, cuts the incoming bytes into HTTP requests and plays back the
 * scripted answers. Bytes gather in one buffer per socket; each complete request is recorded
 * first, then matched to a response, which is written at once, after a delay, in pieces or not at
 * all. Everything runs on Qt signals and timers, so the owning thread must run an event loop for a
 * client to get an answer.
 */
#include "tests/support/FixtureServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // An unlisted status still goes out with its own number; only the phrase is generic.
        return "Status";
    }
}

} // namespace

// The first match wins when a header is repeated. A missing header and one sent empty both give an
// empty array; hasHeader() tells them apart.
QByteArray FixtureServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FixtureServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QUrlQuery FixtureServer::Request::form() const {
    // QUrlQuery leaves a plus sign as it is, so a space shows up as such only when the client sent
    // it as %20.
    return QUrlQuery(QString::fromLatin1(body));
}

FixtureServer::Response& FixtureServer::Response::withHeader(const QByteArray& name,
                                                             const QByteArray& value) {
    headers.append(qMakePair(name, value));
    return *this;
}

FixtureServer::Response FixtureServer::Response::json(const QByteArray& body, int status) {
    Response r;
    r.status = status;
    r.body = body;
    r.withHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

FixtureServer::Response FixtureServer::Response::text(const QByteArray& body, int status) {
    Response r;
    r.status = status;
    r.body = body;
    r.withHeader("Content-Type", "text/plain; charset=utf-8");
    return r;
}

FixtureServer::FixtureServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FixtureServer::onConnection);
    // Port 0 lets the system pick a free port, so servers can run side by side; port() and
    // baseURL() mean something only after this call.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FixtureServer::~FixtureServer() {
    m_server.close();
}

QString FixtureServer::baseURL() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FixtureServer::on(const QString& path, const Response& response) {
    // The lambda holds its own copy, so changing the response afterwards has no effect. A second
    // call for the same path replaces the first.
    m_handlers.insert(path, [response](const Request&) { return response; });
}

void FixtureServer::on(const QString& path, Handler handler) {
    m_handlers.insert(path, std::move(handler));
}

void FixtureServer::enqueue(const QString& path, const Response& response) {
    m_queued[path].append(response);
}

QList<FixtureServer::Request> FixtureServer::requestsTo(const QString& path) const {
    QList<Request> found;
    for (const Request& request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void FixtureServer::onConnection() {
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Buffers are keyed by address; without this, a later socket at the same address would
            // start with old bytes.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FixtureServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // A read can bring part of a request or several at once. Each pass takes one whole request off
    // the front; when the rest is incomplete it stays buffered and is parsed again from its start
    // at the next read.
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qint64 contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splitting at the newline leaves a carriage return at the end, which trimming
            // removes.
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // The 4 is the blank line's own length. With the header end at 60 and a Content-Length of
        // 10, the request is complete at 74 bytes.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);
        const QUrl url(QString::fromLatin1(request.target));
        request.path = url.path();
        // Kept encoded so that an escaped ampersand or equals sign inside a value does not split
        // it.
        request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
        m_requests.append(request);
        answer(socket, request);
    }
}

// Queued answers come first, then the path's handler, then the fallback, then a 404. A queue that
// has run empty counts as none, so the lasting answer takes over again.
FixtureServer::Response FixtureServer::responseFor(const Request& request) {
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    const auto handler = m_handlers.constFind(request.path);
    if (handler != m_handlers.constEnd())
        return (*handler)(request);
    if (m_fallback)
        return m_fallback(request);
    return Response::text("no fixture for this path", 404);
}

void FixtureServer::answer(QTcpSocket* socket, const Request& request) {
    const Response response = responseFor(request);
    // The socket stays open and silent, leaving it to the client to give up.
    if (response.hang)
        return;
    if (response.closeAtOnce) {
        socket->abort();
        return;
    }
    if (response.delayMs <= 0) {
        write(socket, response);
        return;
    }
    // The client may leave during the delay and the socket be deleted; the guarded pointer is then
    // null and nothing is written.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded)
            write(guarded, response);
    });
}

void FixtureServer::write(QTcpSocket* socket, const Response& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    // The announced length need not match what is sent. A body of 100 bytes with cutBodyAfter 40
    // still announces 100, and a declaredLength of 10 over a 5-byte body leaves the client waiting
    // for 5 more.
    if (response.streamedBytes > 0)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " +
                QByteArray::number(response.declaredLength >= 0 ? response.declaredLength
                                                                : response.body.size()) +
                "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    // Cutting takes precedence over dripping, and both over streaming, since each branch returns.
    if (response.cutBodyAfter >= 0) {
        writeBody(socket, response.body.left(response.cutBodyAfter));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (response.dripIntervalMs > 0) {
        drip(socket, response.body, response);
        return;
    }
    writeBody(socket, response.body);
    if (response.streamedBytes > 0)
        stream(socket, response.streamedBytes);
}

void FixtureServer::writeBody(QTcpSocket* socket, const QByteArray& bytes) {
    socket->write(bytes);
    // Counted when handed to the socket, not when the client has received them; response heads are
    // left out.
    m_bodyBytesWritten += bytes.size();
}

void FixtureServer::stream(QTcpSocket* socket, qint64 left) {
    // Made as the client reads, so a long answer never sits in memory here.
    static constexpr qint64 kChunk = 256 * 1024;
    const QByteArray chunk(kChunk, 'x');
    // The connected copy of the lambda and the one called directly must count down the same
    // number, so it is shared.
    auto remaining = std::make_shared<qint64>(left);
    const auto more = [this, socket, remaining, chunk] {
        // Tops up only while less than 512 KiB waits in the socket. With 600 KiB to send, the
        // pieces are 256, 256 and 88 KiB, the last one made once the client has taken some.
        while (*remaining > 0 && socket->bytesToWrite() < 2 * kChunk) {
            const qint64 size = std::min(*remaining, kChunk);
            writeBody(socket, size == kChunk ? chunk : chunk.left(size));
            *remaining -= size;
        }
        if (*remaining == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // Queues the first pieces; the later ones follow from bytesWritten.
    more();
}

// Each timer carries its own remainder. Five bytes with dripBytes 2 go out as 2, 2 and 1, and the
// next call finds nothing left and ends the chain with the connection still open.
void FixtureServer::drip(QTcpSocket* socket, QByteArray left, const Response& response) {
    if (left.isEmpty())
        return;
    writeBody(socket, left.left(response.dripBytes));
    left.remove(0, response.dripBytes);
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.dripIntervalMs, this, [this, guarded, left, response] {
        // A closed socket lives on until its deferred deletion, so the pointer alone does not show
        // that it can be written to.
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            drip(guarded, left, response);
    });
}
