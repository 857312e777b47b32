#pragma once

#include "platform/net/ImageLoader.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestImages.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>

// Holds a loader's decoding (its pool down to one worker, that worker busy) until released or
// gone, so a case can act between an answer's arrival and its picture.
class DecodeHold {
public:
    explicit DecodeHold(ImageLoader& loader) {
        loader.decodePool().setMaxThreadCount(1);
        loader.decodePool().start([this] { m_gate.acquire(); });
    }
    ~DecodeHold() { release(); }
    DecodeHold(const DecodeHold&) = delete;
    DecodeHold& operator=(const DecodeHold&) = delete;

    void release() {
        if (!std::exchange(m_released, true))
            m_gate.release();
    }

private:
    QSemaphore m_gate;
    bool m_released = false;
};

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
