#include "platform/media/FragmentCursor.h"
#include "platform/media/FragmentFetcher.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/TextFragment.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(8 + payload.size()), out.data());
    return out + QByteArray(type, 4) + payload;
}

QByteArray largeBox(const char* type, const QByteArray& payload) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(1, out.data());
    out += QByteArray(type, 4);
    QByteArray size(8, '\0');
    qToBigEndian<quint64>(quint64(16 + payload.size()), size.data());
    return out + size + payload;
}

const QByteArray kTTML =
    "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div><p>Hi</p></div></body></tt>";

} // namespace

TEST(TextFragment, DocumentOfASegment) {
    const QByteArray moof = box("moof", box("mfhd", QByteArray(8, '\0')));
    struct Case {
        const char* what;
        QByteArray data;
        std::optional<QByteArray> document;
    };
    const Case cases[] = {
        {"raw TTML stays as it is", kTTML, kTTML},
        {"raw TTML with a byte order mark", "\xEF\xBB\xBF" + kTTML, "\xEF\xBB\xBF" + kTTML},
        {"stpp segment", box("styp", "msdhmsix") + moof + box("mdat", kTTML), kTTML},
        {"two media data boxes", moof + box("mdat", "<tt>") + moof + box("mdat", "</tt>"),
         QByteArray("<tt></tt>")},
        {"64-bit box size", moof + largeBox("mdat", kTTML), kTTML},
        {"size 0 runs to the end", moof + QByteArray("\0\0\0\0mdat", 8) + kTTML, kTTML},
        {"no media data", box("styp", "msdh") + moof, std::nullopt},
        {"box larger than the data", moof + box("mdat", kTTML).left(20), std::nullopt},
        {"box size below its header", QByteArray("\0\0\0\x04moof", 8), std::nullopt},
        {"empty", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        Error error;
        const std::optional<QByteArray> document = TextFragment::document(c.data, &error);
        EXPECT_EQ(document, c.document) << c.what;
        if (!c.document) {
            EXPECT_EQ(error.domain(), MediaPlayerErrorDomain) << c.what;
            EXPECT_EQ(error.code(), MediaPlayerErrorFragmentDataInvalid) << c.what;
        }
    }
}

TEST(FragmentCursor, WalksASnapshotFromATime) {
    auto representation = std::make_shared<StreamRepresentation>(QStringLiteral("eng"), 0);
    representation->setFragments({{0, 8}, {8, 8}, {16, 8}});

    const auto cursor = FragmentCursor::startingAt(representation, 10);
    ASSERT_TRUE(cursor->currentDescriptor().has_value());
    EXPECT_EQ(cursor->currentDescriptor()->startTime(), 8);
    // A list that grows later does not move a running walk.
    representation->setFragments({{0, 8}, {8, 8}, {16, 8}, {24, 8}});
    std::vector<double> starts;
    Error error;
    while (cursor->currentDescriptor()) {
        starts.push_back(cursor->currentDescriptor()->startTime());
        ASSERT_TRUE(cursor->advance(&error));
    }
    EXPECT_EQ(starts, (std::vector<double>{8, 16}));
    EXPECT_FALSE(cursor->advance(&error));
    EXPECT_EQ(error.code(), MediaPlayerErrorEndOfFragments);

    // A fragment ending exactly at the time is over; one starting then is not.
    EXPECT_EQ(FragmentCursor::startingAt(representation, 16)->currentDescriptor()->startTime(), 16);
    EXPECT_FALSE(FragmentCursor::startingAt(representation, 40)->currentDescriptor().has_value());
}

namespace {

struct Delivered {
    std::mutex mutex;
    std::vector<std::pair<QByteArray, Error>> results;
    std::atomic<int> offMainThread = 0;

    FragmentFetcher::Delivery delivery() {
        return [this](const QByteArray& data, const Error& error) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++offMainThread;
            const std::lock_guard lock(mutex);
            results.emplace_back(data, error);
        };
    }
    int count() {
        const std::lock_guard lock(mutex);
        return int(results.size());
    }
};

} // namespace

TEST(FragmentFetcher, FetchesAFewAtATimeAndDeliversOnAWorker) {
    FixtureServer server;
    for (int i = 0; i < 10; ++i) {
        FixtureServer::Response slow =
            FixtureServer::Response::text("data " + QByteArray::number(i));
        slow.delayMs = 150;
        server.on(QStringLiteral("/f%1").arg(i), slow);
    }
    FragmentFetcher fetcher(3);
    Delivered delivered;
    for (int i = 0; i < 10; ++i)
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/f%1").arg(i)), false,
                      delivered.delivery());
    EXPECT_EQ(fetcher.runningCount(), 3);
    EXPECT_EQ(fetcher.queuedCount(), 7);
    int mostRunning = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            mostRunning = std::max(mostRunning, fetcher.runningCount());
            return delivered.count() == 10;
        },
        10000));
    EXPECT_EQ(mostRunning, 3);
    EXPECT_EQ(delivered.offMainThread.load(), 10);
    EXPECT_EQ(server.requestCount(), 10);
}

TEST(FragmentFetcher, TextFetchesDeliverTheDocumentAndErrorsPassThrough) {
    FixtureServer server;
    server.on(QStringLiteral("/stpp"),
              FixtureServer::Response::text(box("moof", {}) + box("mdat", kTTML)));
    server.on(QStringLiteral("/broken"), FixtureServer::Response::text(box("moof", {})));
    server.on(QStringLiteral("/gone"), FixtureServer::Response::text("no", 404));
    FragmentFetcher fetcher;
    Delivered delivered;
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/stpp")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 1; }));
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/broken")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 2; }));
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/gone")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 3; }));

    const std::lock_guard lock(delivered.mutex);
    EXPECT_EQ(delivered.results[0].first, kTTML);
    EXPECT_TRUE(delivered.results[0].second.isNull());
    EXPECT_EQ(delivered.results[1].second.code(), MediaPlayerErrorFragmentDataInvalid);
    EXPECT_EQ(delivered.results[2].second.domain(), HTTPClientErrorDomain);
    EXPECT_EQ(delivered.results[2].second.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);
}

TEST(FragmentFetcher, CancelledFetchesDeliverNothing) {
    FixtureServer server;
    FixtureServer::Response slow = FixtureServer::Response::text("late");
    slow.delayMs = 100;
    server.on(QStringLiteral("/slow"), slow);
    Delivered delivered;
    {
        FragmentFetcher fetcher(1);
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/slow")), false,
                      delivered.delivery());
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/slow")), false,
                      delivered.delivery());
    }
    spinEventLoop(400);
    EXPECT_EQ(delivered.count(), 0);
}
