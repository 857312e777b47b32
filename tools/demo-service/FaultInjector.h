#pragma once

#include <QHttpServerResponse>
#include <QList>
#include <QStringList>

#include <random>

class QHttpServerRequest;
class ServiceSocket;

// Makes a share of the demo service's answers fail, to try the app against a service that
// misbehaves: status 500, a connection cut in the middle of the body, an answer held back past
// the client's time-out, or a body that is no longer whole under status 200. Which answers fail
// and how is drawn from a seeded generator, so the same requests fail the same way on every run.
// The media streams are left alone: the decoder reads them, not the app's own clients.
class FaultInjector {
public:
    enum class Fault { None, ServerError, CutConnection, Delay, MalformedBody };
    static inline const QList<Fault> allFaults = {Fault::ServerError, Fault::CutConnection,
                                                  Fault::Delay, Fault::MalformedBody};

    // The rate is the share of answers that fail (0 to 1), each with one of the given kinds.
    explicit FaultInjector(double rate = 0, quint64 seed = 1, QList<Fault> kinds = allFaults);

    double rate() const { return m_rate; }
    void setRate(double rate);
    // Only answers to paths under these prefixes fail; none: every path but the media streams'.
    const QStringList& paths() const { return m_paths; }
    void setPaths(const QStringList& paths) { m_paths = paths; }
    bool mayFail(const QString& path) const;

    // The fault of the next answer. Every answer that may fail takes the same two draws, so which
    // answers fail and the kind each would get do not depend on the rate.
    Fault next();

    // The answer as it leaves, with the next fault applied. Holding or cutting an answer needs
    // its connection; without one those faults answer 500.
    QHttpServerResponse apply(QHttpServerResponse&& response, const QHttpServerRequest& request,
                              ServiceSocket* socket);

    // How long a delayed answer is held: twice the longest a client waits for one.
    static double holdTime();
    // The body cut in half and left open, so no reader can take it for whole.
    static QByteArray malformed(const QByteArray& body);
    // Where a cut answer stops: in the middle of its body, or inside the head of one without.
    static qint64 cutPoint(const QByteArray& answer);

private:
    double m_rate = 0;
    QList<Fault> m_kinds;
    QStringList m_paths;
    std::mt19937_64 m_generator;
};
