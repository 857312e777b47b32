#pragma once

#include "tests/support/Wait.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

// One connection to a demo service in this process, spoken to byte by byte.
class RawConnection {
public:
    explicit RawConnection(quint16 port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }));
        QObject::connect(&m_socket, &QIODevice::readyRead,
                         [this] { m_read += m_socket.readAll(); });
    }

    // Written out of this process, then a moment for the service to read it.
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        EXPECT_TRUE(waitFor([&] { return m_socket.bytesToWrite() == 0 || closed(); }, 10000));
        spinEventLoop(30);
    }

    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    bool waitUntilClosed(int ms = 5000) {
        return waitFor([&] { return closed(); }, ms);
    }
    bool waitForAnswer() {
        return waitFor([&] { return m_read.contains("\r\n\r\n") || closed(); });
    }
    // The status of the first answer, or 0.
    int status() const {
        if (!m_read.startsWith("HTTP/1.1 "))
            return 0;
        return m_read.mid(9, 3).toInt();
    }
    // Everything read so far.
    const QByteArray& read() const { return m_read; }

private:
    QTcpSocket m_socket;
    QByteArray m_read;
};
