/*
 * Sends raw bytes to a DemoService running in this process and checks when it refuses a request
 * and when it closes the connection. A test calls start() with its limits, opens connections
 * through connect(), and then either sends too much or moves the manual clock forward by hand.
 * Time limits of 30 and 60 are therefore reached without waiting for them. After a step of the
 * clock the event loop still has to turn before a closed socket can be seen.
 */
#include "tools/demo-service/DemoService.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tests/tools/demo-service/RawConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ConnectionLimitsTest : public ::testing::Test {
protected:
    void start(const ConnectionLimits& limits = {}) {
        DemoService::Options options;
        options.limits = limits;
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
    }

    // Connected, and watched by the service (whose timer is the only one).
    std::unique_ptr<RawConnection> connect() {
        auto connection = std::make_unique<RawConnection>(service->port());
        // Moving the clock before the service has scheduled its timer would leave nothing to fire.
        EXPECT_TRUE(waitFor([&] { return clock.scheduledCount() >= 1; }));
        return connection;
    }

    // Declared before the service, so it is destroyed after it and outlives the timers the service
    // has set on it.
    ManualTimeSource clock;
    std::unique_ptr<DemoService> service;
};

QByteArray chunked(qint64 bytes) {
    const QByteArray chunk(64 * 1024, 'b');
    QByteArray body;
    // Rounds up to whole chunks of 64 KiB, each headed by its size in hex, "10000". 5 MiB makes 80
    // of them; 0 bytes leaves just the closing chunk.
    for (qint64 sent = 0; sent < bytes; sent += chunk.size())
        body += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return body + "0\r\n\r\n";
}

} // namespace

TEST_F(ConnectionLimitsTest, OversizedRequestsAreRefusedAndTheirConnectionClosed) {
    start();
    // 11 bytes repeated 2000 times: 22000 bytes of headers, though each one is tiny.
    const QByteArray manyHeaders = QByteArray("X-Many: v\r\n").repeated(2000);
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    // The endless head has no blank line, so its refusal must come from what has arrived so far.
    // The declared body sends four bytes of its 300000000, so there the length in the head must be
    // enough.
    const Case cases[] = {
        {"one long header",
         "GET /urls.json HTTP/1.1\r\nHost: a\r\nX-Long: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n",
         431},
        {"many headers", "GET /urls.json HTTP/1.1\r\nHost: a\r\n" + manyHeaders + "\r\n", 431},
        {"long address",
         "GET /epg/1?channels=" + QByteArray("2,").repeated(20000) + " HTTP/1.1\r\nHost: a\r\n\r\n",
         431},
        {"a head that never ends", "GET /urls.json HTTP/1.1\r\n" + manyHeaders, 431},
        {"declared body",
         "POST /analytics/collect HTTP/1.1\r\nHost: a\r\nContent-Length: 300000000\r\n\r\n{\"hi",
         413},
        {"chunked body",
         "POST /analytics/collect HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(5 * 1024 * 1024),
         413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<RawConnection> connection = connect();
        connection->send(c.request);
        ASSERT_TRUE(connection->waitForAnswer());
        EXPECT_EQ(connection->status(), c.status);
        EXPECT_TRUE(connection->waitUntilClosed());
    }

    // Within the limits the request is served and the connection stays.
    const std::unique_ptr<RawConnection> fine = connect();
    // An 8 KiB header passes where 17 KiB was refused, and the body is exactly the 12 bytes
    // declared.
    fine->send("POST /analytics/collect HTTP/1.1\r\nHost: a\r\nX-Some: " +
               QByteArray(8 * 1024, 'a') + "\r\nContent-Length: 12\r\n\r\n{\"hits\":[1]}");
    ASSERT_TRUE(fine->waitForAnswer());
    EXPECT_EQ(fine->status(), 200);
    EXPECT_FALSE(fine->closed());
}

TEST_F(ConnectionLimitsTest, SilentConnectionsAreClosed) {
    ConnectionLimits limits;
    limits.idleTimeout = 30;
    start(limits);
    const std::unique_ptr<RawConnection> silent = connect();
    // One short of the limit of 30. The event loop then runs so that a close made too early would
    // show.
    clock.advance(29);
    spinEventLoop(30);
    EXPECT_FALSE(silent->closed());
    clock.advance(1);
    EXPECT_TRUE(silent->waitUntilClosed());

    // After an answer the connection is kept for the next request, but not for ever.
    const std::unique_ptr<RawConnection> kept = connect();
    kept->send("GET /urls.json HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(kept->waitForAnswer());
    EXPECT_EQ(kept->status(), 401);
    // 20 and then 10 reach the limit of 30, counted from the answer.
    clock.advance(20);
    spinEventLoop(30);
    EXPECT_FALSE(kept->closed());
    clock.advance(10);
    EXPECT_TRUE(kept->waitUntilClosed());
}

TEST_F(ConnectionLimitsTest, ARequestSentByTheDropIsCutOffAtItsDeadline) {
    ConnectionLimits limits;
    limits.idleTimeout = 30;
    limits.requestTimeout = 60;
    start(limits);
    const std::unique_ptr<RawConnection> slow = connect();
    slow->send("GET /urls.json HTTP/1.1\r\n");
    // A byte now and then keeps it from being idle, not from its deadline.
    for (int i = 0; i < 3; ++i) {
        clock.advance(15);
        slow->send("X");
        EXPECT_FALSE(slow->closed()) << i;
    }
    // The fourth step of 15 reaches the request's 60. The last byte came just 15 ago, well within
    // the idle limit of 30, so the 408 is due to the deadline.
    clock.advance(15);
    ASSERT_TRUE(slow->waitForAnswer());
    EXPECT_EQ(slow->status(), 408);
    EXPECT_TRUE(slow->waitUntilClosed());
}
