#pragma once

#include "platform/net/ImageLoader.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestImages.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Pictures served by a fixture server to a loader that caches in a folder of the case's own.
class PictureServing : public ::testing::Test {
protected:
    QUrl url(const QString& path) const { return QUrl(server.baseURL() + path); }

    static FixtureServer::Response picture(const QColor& color, QSize size = {16, 9},
                                           int delayMs = 0) {
        FixtureServer::Response response;
        response.body = TestImages::png(color, size);
        response.withHeader("Content-Type", "image/png");
        response.delayMs = delayMs;
        return response;
    }

    FixtureServer server;
    QTemporaryDir cacheDir;
    ImageLoader loader{cacheDir.path()};
};
