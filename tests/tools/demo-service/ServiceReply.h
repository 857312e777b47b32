#pragma once

#include "platform/net/HTTPClient.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

// One request to a demo service in this process, waited for: its status (also of a failure) and
// body.
struct ServiceReply {
    bool done = false;
    int status = 0;
    QByteArray body;

    static ServiceReply send(const URLRequest& request) {
        ServiceReply reply;
        HTTPClient::enqueueRequest(
            request,
            [&](const HTTPResponse& response, const QByteArray& body) {
                reply.status = response.statusCode;
                reply.body = body;
                reply.done = true;
            },
            [&](const Error& error) {
                reply.status = error.userInfo().value(HTTPResponseStatusCodeKey).toInt();
                reply.done = true;
            });
        EXPECT_TRUE(waitFor([&] { return reply.done; }));
        return reply;
    }
};
