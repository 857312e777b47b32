#pragma once

#include <QByteArray>
#include <QTcpSocket>

// A connection of the demo service whose outgoing bytes can be held back and then sent, or sent
// only in part before the connection closes: how the fault injector delays and cuts answers.
class ServiceSocket : public QTcpSocket {
    Q_OBJECT
public:
    using QTcpSocket::QTcpSocket;

    // What is written from now on is kept back.
    void hold();
    bool isHolding() const { return m_holding; }
    const QByteArray& held() const { return m_held; }
    // Sends what was kept back; writes pass again.
    void release();
    // Sends the first `count` bytes kept back and closes once they are out; nothing written
    // later leaves.
    void cutAfter(qint64 count);

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool m_holding = false;
    bool m_cut = false;
    QByteArray m_held;
};
