/*
 * Decides for one answer at a time whether it is spoiled, and how. apply() checks the path, draws
 * a fault, and either builds a replacement answer or passes the original on while the socket holds
 * back or cuts its bytes. The generator is the only state that moves on from answer to answer, so
 * the order of the requests decides which are hit; a path that may not fail takes no draw.
 */
#include "tools/demo-service/FaultInjector.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HTTPClient.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/ServiceSocket.h"

#include <QHttpServerRequest>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

// An empty list stands for all kinds, which also keeps m_kinds from being empty: next() takes a
// remainder by its size.
FaultInjector::FaultInjector(double rate, quint64 seed, QList<Fault> kinds)
    : m_kinds(kinds.isEmpty() ? allFaults : std::move(kinds))
    , m_generator(seed) {
    setRate(rate);
}

void FaultInjector::setRate(double rate) {
    // std::clamp would let NaN through, so a rate that is not finite becomes 0; even positive
    // infinity means no faults, not all.
    m_rate = std::isfinite(rate) ? std::clamp(rate, 0.0, 1.0) : 0.0;
}

bool FaultInjector::mayFail(const QString& path) const {
    if (m_paths.isEmpty())
        return !path.startsWith(QLatin1String("/media/"));
    return std::any_of(m_paths.begin(), m_paths.end(),
                       [&](const QString& prefix) { return path.startsWith(prefix); });
}

FaultInjector::Fault FaultInjector::next() {
    // 53 random bits as a fraction in [0, 1): the same on every platform, unlike the
    // standard distributions.
    const double share = double(m_generator() >> 11) * 0x1.0p-53;
    const Fault kind = m_kinds.at(qsizetype(m_generator() % quint64(m_kinds.size())));
    return share < m_rate ? kind : Fault::None;
}

QHttpServerResponse FaultInjector::apply(QHttpServerResponse&& response,
                                         const QHttpServerRequest& request, ServiceSocket* socket) {
    if (!mayFail(request.url().path()))
        return std::move(response);
    Fault fault = next();
    const bool connected = socket && socket->state() == QAbstractSocket::ConnectedState;
    if ((fault == Fault::Delay || fault == Fault::CutConnection) && !connected)
        fault = Fault::ServerError;
    switch (fault) {
    case Fault::None:
        return std::move(response);
    case Fault::ServerError:
        return DemoService::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("fault")}},
                                 QHttpServerResponder::StatusCode::InternalServerError);
    case Fault::MalformedBody:
        return QHttpServerResponse(response.mimeType(), malformed(response.data()));
    case Fault::Delay:
        socket->hold();
        Timer::scheduledTimer(holdTime(), false, socket, [socket](Timer&) { socket->release(); });
        return std::move(response);
    case Fault::CutConnection:
        // The server writes the whole answer once this returns; it is cut after that.
        socket->hold();
        MainThread::post(socket, [socket] { socket->cutAfter(cutPoint(socket->held())); });
        return std::move(response);
    }
    return std::move(response);
}

double FaultInjector::holdTime() {
    return 2.0 * HTTPClient::kTransferDeadlineFactor * HTTPClient::defaultTimeoutInterval();
}

QByteArray FaultInjector::malformed(const QByteArray& body) {
    // For example {"a":1} has 7 bytes and becomes {"a{, and an empty body becomes a single brace.
    return body.left(body.size() / 2) + '{';
}

qint64 FaultInjector::cutPoint(const QByteArray& answer) {
    const qsizetype blank = answer.indexOf("\r\n\r\n");
    if (blank < 0)
        return answer.size() / 2;
    const qint64 head = blank + 4;
    const qint64 body = answer.size() - head;
    // With a head of 100 bytes and a body of 50 the cut is at 125. Without a body it falls before
    // the blank line, so the head never ends.
    return body > 0 ? head + body / 2 : blank;
}
