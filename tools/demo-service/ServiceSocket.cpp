#include "tools/demo-service/ServiceSocket.h"

#include <algorithm>

void ServiceSocket::hold() {
    m_holding = !m_cut;
}

void ServiceSocket::release() {
    if (!m_holding)
        return;
    m_holding = false;
    const QByteArray held = std::exchange(m_held, {});
    // The peer may have given up and gone meanwhile.
    if (state() != ConnectedState || held.isEmpty())
        return;
    QTcpSocket::writeData(held.constData(), held.size());
    // Out at once: what is written counts as activity, not as a silent connection.
    flush();
}

void ServiceSocket::cutAfter(qint64 count) {
    const QByteArray held = std::exchange(m_held, {});
    m_holding = false;
    m_cut = true;
    if (state() != ConnectedState)
        return;
    const qint64 sent = std::clamp<qint64>(count, 0, held.size());
    if (sent > 0)
        QTcpSocket::writeData(held.constData(), sent);
    disconnectFromHost();
}

qint64 ServiceSocket::writeData(const char* data, qint64 size) {
    if (m_cut)
        return size;
    if (m_holding) {
        m_held.append(data, size);
        return size;
    }
    return QTcpSocket::writeData(data, size);
}
