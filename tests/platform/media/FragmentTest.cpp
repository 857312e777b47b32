/*
 * Follows a fragment from its place in a list to the bytes its consumer receives.
 * TextFragment::documents splits hand-built segments into documents, FragmentCursor walks a
 * representation's list from a given time, and FragmentFetcher loads URLs from a FixtureServer and
 * passes each result to a delivery callback. In text mode the fetcher makes one delivery per
 * document, so a single response can lead to several. Deliveries come on worker threads; the tests
 * collect them in a locked Delivered and wait for a count before they look at the results.
 */
#include "platform/media/FragmentCursor.h"
#include "platform/media/FragmentFetcher.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/TextFragment.h"

#include "tests/platform/media/Mp4Boxes.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace Mp4Boxes;

const QByteArray kTTML =
    "<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div><p>Hi</p></div></body></tt>";

// Documents with a one-digit number all have the same length. The case with a default sample size
// relies on it, as one size has to fit both document(1) and document(2).
QByteArray document(int n) {
    return "<?xml version=\"1.0\"?><tt xmlns=\"http://www.w3.org/ns/ttml\"><body><p>" +
           QByteArray::number(n) + "</p></body></tt>";
}

} // namespace

TEST(TextFragment, DocumentsOfASegment) {
    using Documents = std::vector<QByteArray>;
    // This 'moof' has no track fragment and so no sample sizes, which leaves a whole 'mdat'
    // payload as one document.
    const QByteArray bare = box("moof", box("mfhd", QByteArray(8, '\0')));
    const Documents three = {document(1), document(2), document(3)};
    // Sizes from the track fragment's default, data from the start of the 'mdat'.
    const QByteArray sameSize = moof(0x000010, uint32(quint32(document(1).size())), {{0, 2, {}}}) +
                                box("mdat", document(1) + document(2));
    // Two runs without offsets: the second follows the first.
    const QByteArray twoRuns =
        moof(0, {},
             {{0x000200, 1, sizes({three[0]})}, {0x000200, 2, sizes({three[1], three[2]})}}) +
        box("mdat", joined(three));
    // Sizes among other fields: duration and flags per sample.
    QByteArray wide;
    // Each sample's record is 12 bytes: duration, size, flags. A reader that took the first field
    // for the size would read 1000 and run past the data, so it has to step by the run's flags.
    for (const QByteArray& sample : three)
        wide += uint32(1000) + uint32(quint32(sample.size())) + uint32(0);
    const QByteArray wideRun = moof(0, {}, {{0x000700, 3, wide}}) + box("mdat", joined(three));
    // The run announces two samples, but the 'mdat' holds bytes for one; the second would end
    // beyond the box.
    const QByteArray tooMany =
        moof(0, {}, {{0x000200, 2, sizes({kTTML, kTTML})}}) + box("mdat", kTTML);
    // Data found from the track fragment's own base offset (from the start of the segment).
    const auto withBase = [&](quint64 base) {
        QByteArray field(8, '\0');
        qToBigEndian<quint64>(base, field.data());
        return moof(0x000001, field, {{0x000200, 2, sizes({three[0], three[1]})}});
    };
    // The base is a fixed 8 bytes wide, so a 'moof' built with base 0 has the final length and can
    // be measured first. Here that is 12 bytes of 'styp', 96 of 'moof' and 8 of 'mdat' header: the
    // base is 116, the first byte of the first sample.
    const QByteArray based =
        box("styp", "msdh") +
        withBase(quint64(box("styp", "msdh").size() + withBase(0).size() + 8)) +
        box("mdat", three[0] + three[1]);
    // Three samples are announced and a single size follows, so the size table ends inside the
    // run.
    const QByteArray runCutShort = moof(0, {}, {{0x000200, 3, uint32(5)}}) + box("mdat", kTTML);
    // No value means the data must be refused. An empty list is a success without any document, as
    // for an empty 'mdat', and differs from a list holding one empty document, which is what empty
    // input gives.
    struct Case {
        const char* what;
        QByteArray data;
        std::optional<Documents> documents;
    };
    // A 32-bit size of 1 says that a 64-bit size follows the type, and 0 says that the box runs to
    // the end of the data. Any other size counts the 8 header bytes too, so the 4 in the case
    // below its header cannot be right.
    const Case cases[] = {
        {"raw TTML stays as it is", kTTML, Documents{kTTML}},
        {"raw TTML with a byte order mark", "\xEF\xBB\xBF" + kTTML,
         Documents{"\xEF\xBB\xBF" + kTTML}},
        {"stpp segment", box("styp", "msdhmsix") + bare + box("mdat", kTTML), Documents{kTTML}},
        {"each media data box is a document",
         bare + box("mdat", document(1)) + bare + box("mdat", document(2)),
         Documents{document(1), document(2)}},
        {"each sample is a document", segment(three), three},
        {"samples of the default size", sameSize, Documents{document(1), document(2)}},
        {"runs one after the other", twoRuns, three},
        {"sizes among other sample fields", wideRun, three},
        {"a base data offset", based, Documents{three[0], three[1]}},
        {"an empty sample carries nothing", segment({document(1), {}, document(2)}),
         Documents{document(1), document(2)}},
        {"64-bit box size", bare + largeBox("mdat", kTTML), Documents{kTTML}},
        {"size 0 runs to the end", bare + QByteArray("\0\0\0\0mdat", 8) + kTTML, Documents{kTTML}},
        {"an empty media data box", bare + box("mdat", {}), Documents{}},
        {"no media data", box("styp", "msdh") + bare, std::nullopt},
        {"box larger than the data", bare + box("mdat", kTTML).left(20), std::nullopt},
        {"box size below its header", QByteArray("\0\0\0\x04moof", 8), std::nullopt},
        {"samples beyond the media data", tooMany, std::nullopt},
        {"a run cut short", runCutShort, std::nullopt},
        {"empty", QByteArray(), Documents{QByteArray()}},
    };
    for (const Case& c : cases) {
        Error error;
        const std::optional<Documents> documents = TextFragment::documents(c.data, &error);
        EXPECT_EQ(documents, c.documents) << c.what;
        if (!c.documents) {
            EXPECT_EQ(error.domain(), MediaPlayerErrorDomain) << c.what;
            EXPECT_EQ(error.code(), MediaPlayerErrorFragmentDataInvalid) << c.what;
        }
    }
}

TEST(FragmentCursor, WalksASnapshotFromATime) {
    auto representation = std::make_shared<StreamRepresentation>(QStringLiteral("eng"), 0);
    representation->setFragments({{0, 8}, {8, 8}, {16, 8}});

    // Time 10 lies inside the fragment from 8 to 16, so the walk starts there and not at the next
    // boundary.
    const auto cursor = FragmentCursor::startingAt(representation, 10);
    ASSERT_TRUE(cursor->currentDescriptor().has_value());
    EXPECT_EQ(cursor->currentDescriptor()->startTime(), 8);
    // A list that grows later does not move a running walk.
    representation->setFragments({{0, 8}, {8, 8}, {16, 8}, {24, 8}});
    std::vector<double> starts;
    Error error;
    // The step off the last fragment still succeeds and leaves the cursor without a descriptor.
    // Just a further step fails, with the end-of-fragments code. The fragment at 24 stays out,
    // since it was added after the cursor was made.
    while (cursor->currentDescriptor()) {
        starts.push_back(cursor->currentDescriptor()->startTime());
        ASSERT_TRUE(cursor->advance(&error));
    }
    EXPECT_EQ(starts, (std::vector<double>{8, 16}));
    EXPECT_FALSE(cursor->advance(&error));
    EXPECT_EQ(error.code(), MediaPlayerErrorEndOfFragments);

    // A fragment ending exactly at the time is over; one starting then is not.
    EXPECT_EQ(FragmentCursor::startingAt(representation, 16)->currentDescriptor()->startTime(), 16);
    // The list now ends at 32. A start beyond it still gives a cursor, one that has nothing
    // current.
    EXPECT_FALSE(FragmentCursor::startingAt(representation, 40)->currentDescriptor().has_value());
}

namespace {

// Collects deliveries from several worker threads. The callback keeps a pointer to this object, so
// it has to outlive each fetch that can still deliver.
struct Delivered {
    std::mutex mutex;
    std::vector<std::pair<QByteArray, Error>> results;
    // Counted before the lock is taken, so it has to be atomic.
    std::atomic<int> offMainThread = 0;

    FragmentFetcher::Delivery delivery() {
        return [this](const QByteArray& data, const Error& error) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++offMainThread;
            const std::lock_guard lock(mutex);
            results.emplace_back(data, error);
        };
    }
    // Takes the mutex itself, so it must not be called by a thread that already holds it. The
    // tests lock for their final checks after the last count().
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
        // The delay keeps fetches running long enough to be counted. Ten answers, three at a time,
        // need four rounds, about 600 ms in all, well within the 10 s wait.
        slow.delayMs = 150;
        server.on(QStringLiteral("/f%1").arg(i), slow);
    }
    FragmentFetcher fetcher(3);
    Delivered delivered;
    for (int i = 0; i < 10; ++i)
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/f%1").arg(i)), false,
                      delivered.delivery());
    // Read right after the calls: three fetches fill the limit given to the constructor and the
    // other seven queue.
    EXPECT_EQ(fetcher.runningCount(), 3);
    EXPECT_EQ(fetcher.queuedCount(), 7);
    int mostRunning = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Sampled at each poll of the wait, so the maximum covers the time in which the queue
            // drains and freed places are filled again.
            mostRunning = std::max(mostRunning, fetcher.runningCount());
            return delivered.count() == 10;
        },
        10000));
    EXPECT_EQ(mostRunning, 3);
    EXPECT_EQ(delivered.offMainThread.load(), 10);
    EXPECT_EQ(server.requestCount(), 10);
}

TEST(FragmentFetcher, TextFetchesDeliverEachDocumentAndErrorsPassThrough) {
    FixtureServer server;
    server.on(QStringLiteral("/stpp"),
              FixtureServer::Response::text(segment({document(1), document(2), document(3)})));
    // A 'moof' without any 'mdat' is what documents() refuses, so the request succeeds and the
    // error comes from reading the body.
    server.on(QStringLiteral("/broken"), FixtureServer::Response::text(box("moof", {})));
    server.on(QStringLiteral("/gone"), FixtureServer::Response::text("no", 404));
    server.on(QStringLiteral("/empty"),
              FixtureServer::Response::text(box("moof", {}) + box("mdat", {})));
    FragmentFetcher fetcher;
    Delivered delivered;
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/stpp")), true, delivered.delivery());
    // Each fetch is waited for before the next starts. That fixes the positions below: 0 to 2 are
    // the three documents, 3 the broken segment, 4 the missing file, 5 the empty one.
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 3; }));
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/broken")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 4; }));
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/gone")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 5; }));
    // A fragment without a document still completes, once.
    fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/empty")), true, delivered.delivery());
    ASSERT_TRUE(waitFor([&] { return delivered.count() == 6; }));
    // Leaves time for a surplus delivery to arrive, which the size check would then catch.
    spinEventLoop(50);

    const std::lock_guard lock(delivered.mutex);
    ASSERT_EQ(delivered.results.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(delivered.results[i].first, document(i + 1));
        EXPECT_TRUE(delivered.results[i].second.isNull());
    }
    EXPECT_EQ(delivered.results[3].second.code(), MediaPlayerErrorFragmentDataInvalid);
    // A failed request keeps the HTTP client's own error, status code included; its body is not
    // read as a fragment.
    EXPECT_EQ(delivered.results[4].second.domain(), HTTPClientErrorDomain);
    EXPECT_EQ(delivered.results[4].second.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);
    EXPECT_EQ(delivered.results[5].first, QByteArray());
    EXPECT_TRUE(delivered.results[5].second.isNull());
}

TEST(FragmentFetcher, ByteRangesAreAskedForAndCutWhenTheServerSendsItAll) {
    const QByteArray file = "0123456789" + kTTML + "tail";
    // Both ends are inclusive, as in the Range header, hence the minus 1: a document of 5 bytes
    // would be 10 to 14.
    const ByteRange range{10, 10 + kTTML.size() - 1};
    FixtureServer server;
    server.on(QStringLiteral("/partial"), [&](const FixtureServer::Request& request) {
        EXPECT_EQ(request.header("Range"), "bytes=10-" + QByteArray::number(10 + kTTML.size() - 1));
        return FixtureServer::Response::text(file.mid(range.first, range.length()), 206);
    });
    server.on(QStringLiteral("/whole"), FixtureServer::Response::text(file));
    // Four bytes end before the range begins at 10, so there is nothing to cut out and the fetch
    // has to fail.
    server.on(QStringLiteral("/short"), FixtureServer::Response::text("0123"));
    FragmentFetcher fetcher;
    Delivered delivered;
    for (const char* path : {"/partial", "/whole", "/short"}) {
        const int before = delivered.count();
        fetcher.fetch(QUrl(server.baseURL() + QLatin1String(path)), true, delivered.delivery(),
                      range);
        ASSERT_TRUE(waitFor([&] { return delivered.count() == before + 1; })) << path;
    }
    const std::lock_guard lock(delivered.mutex);
    EXPECT_EQ(delivered.results[0].first, kTTML);
    EXPECT_EQ(delivered.results[1].first, kTTML);
    EXPECT_TRUE(delivered.results[1].second.isNull());
    EXPECT_EQ(delivered.results[2].second.code(), MediaPlayerErrorFragmentDataInvalid);
}

TEST(FragmentFetcher, CancelledFetchesDeliverNothing) {
    FixtureServer server;
    FixtureServer::Response slow = FixtureServer::Response::text("late");
    slow.delayMs = 100;
    server.on(QStringLiteral("/slow"), slow);
    Delivered delivered;
    {
        // With a limit of one, the first fetch is running and the second queued when the fetcher
        // goes, so both kinds are cancelled. The results live outside the block, so they are still
        // there to be counted.
        FragmentFetcher fetcher(1);
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/slow")), false,
                      delivered.delivery());
        fetcher.fetch(QUrl(server.baseURL() + QStringLiteral("/slow")), false,
                      delivered.delivery());
    }
    // Longer than both 100 ms answers one after the other, so a delivery that survived would show.
    spinEventLoop(400);
    EXPECT_EQ(delivered.count(), 0);
}
