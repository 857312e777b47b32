/*
 * Drives an image loader through its memory cache, its disk cache, shared requests and decoding,
 * with pictures served by a fixture. A load is asynchronous: the bytes arrive, the picture is
 * decoded, and then the completion runs from the event loop. Tests therefore wait for a condition,
 * or spin for a fixed time when they expect that nothing happens. DecodeHold keeps decodes
 * pending, which lets a test act between the arrival of a picture and its completion. Further
 * loaders opened on the same cache folder play later runs.
 */
#include "platform/net/ImageLoader.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/PictureServing.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The loader, the server, the cache folder and the helpers url() and picture() come from the base
// fixture; this class adds only a blocking way to load.
class ImageLoading : public PictureServing {
protected:
    // Loads and waits for the completion; returns its picture.
    QPixmap load(ImageLoader& with, const QString& path, Error* error = nullptr) {
        // The completion writes to these locals by reference, so the function has to stay here
        // until it has run. A failed load returns whatever picture the completion was given, and
        // the error is copied out only if the caller asked for it.
        bool done = false;
        QPixmap result;
        with.loadImage(url(path), nullptr,
                       [&](ImageLoader::Token, const QPixmap& image, const Error& failure) {
                           done = true;
                           result = image;
                           if (error)
                               *error = failure;
                       });
        EXPECT_TRUE(waitFor([&] { return done; })) << path.toStdString();
        return result;
    }
};

} // namespace

TEST_F(ImageLoading, MemoryKeepsTheRecentPicturesWithinItsCap) {
    // 16×9 ARGB pictures cost 576 bytes each: two fit, a third pushes out the oldest.
    loader.setMemoryCapacity(1200);
    for (const char* path : {"/1.png", "/2.png", "/3.png"})
        server.on(path, picture(Qt::red));
    // The loads run one after another so that the order of age is certain. Two pictures cost 1152
    // bytes and fit in 1200; the third would make 1728, so "/1.png" has to go.
    load(loader, "/1.png");
    load(loader, "/2.png");
    load(loader, "/3.png");
    EXPECT_LE(loader.memoryCost(), 1200);
    EXPECT_TRUE(loader.imageFromMemory(url("/1.png")).isNull());
    EXPECT_FALSE(loader.imageFromMemory(url("/3.png")).isNull());
    // What memory dropped, the disk still has.
    EXPECT_FALSE(loader.imageFromDisk(url("/1.png")).isNull());

    // A picture larger than the whole cap is handed out but not kept.
    server.on("/big.png", picture(Qt::red, {64, 64}));
    // At 64×64 with four bytes a pixel this picture costs 16384 bytes. Keeping it would break the
    // cap even with all else evicted.
    EXPECT_FALSE(load(loader, "/big.png").isNull());
    EXPECT_TRUE(loader.imageFromMemory(url("/big.png")).isNull());
    EXPECT_LE(loader.memoryCost(), 1200);
}

TEST_F(ImageLoading, WaitersForOneUrlShareOneRequest) {
    server.on("/a.png", picture(Qt::red));
    int calls = 0;
    QList<ImageLoader::Token> tokens;
    const auto completion = [&](ImageLoader::Token token, const QPixmap& image, const Error&) {
        ++calls;
        tokens << token;
        EXPECT_FALSE(image.isNull());
    };
    const ImageLoader::Token first = loader.loadImage(url("/a.png"), nullptr, completion);
    // Called before the event loop runs again, so the first load is still under way and this one
    // has to join it. It still gets a token of its own, as each caller must be able to cancel
    // alone.
    const ImageLoader::Token second = loader.loadImage(url("/a.png"), nullptr, completion);
    EXPECT_NE(first, second);
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    // Waiters are called in the order in which they asked, each with the token its own loadImage
    // returned.
    EXPECT_EQ(tokens, QList<ImageLoader::Token>({first, second}));
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1);
}

TEST_F(ImageLoading, NothingRunsForACancelledLoadOrAGoneContext) {
    server.on("/a.png", picture(Qt::red));
    int calls = 0;
    const auto completion = [&](ImageLoader::Token, const QPixmap&, const Error&) { ++calls; };
    auto context = std::make_unique<QObject>();
    // The context is passed as a plain pointer and stays owned by the test. Its destruction below
    // must be enough to silence this load, without any call to cancel.
    loader.loadImage(url("/a.png"), context.get(), completion);
    const ImageLoader::Token cancelled = loader.loadImage(url("/a.png"), nullptr, completion);
    loader.cancel(cancelled);
    context.reset();
    // There is no event to wait for when nothing should happen, so a fixed time is given in which
    // a wrong call could show up.
    spinEventLoop(300);
    EXPECT_EQ(calls, 0);
}

TEST_F(ImageLoading, ALoadCancelledWhileItsPictureDecodesNeverLands) {
    server.on("/a.png", picture(Qt::red));
    server.on("/b.png", picture(Qt::green));
    server.on("/c.png", picture(Qt::blue));
    QList<ImageLoader::Token> landed;
    const auto completion = [&](ImageLoader::Token token, const QPixmap&, const Error&) {
        landed << token;
    };
    DecodeHold hold(loader);
    const ImageLoader::Token cancelled = loader.loadImage(url("/a.png"), nullptr, completion);
    const ImageLoader::Token kept = loader.loadImage(url("/b.png"), nullptr, completion);
    // Two pending decodes mean that both answers have arrived, so the cancel below falls after the
    // download and before the completion.
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 2; }));
    loader.cancel(cancelled);
    hold.release();
    // Both conditions are needed: a decode may be counted as finished before its completion has
    // run. The short spin afterwards gives the cancelled load time to land wrongly.
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 0 && !landed.isEmpty(); }));
    spinEventLoop(50);
    EXPECT_EQ(landed, QList<ImageLoader::Token>({kept}));
    // What came is kept all the same: the next load needs no request.
    EXPECT_FALSE(loader.imageFromMemory(url("/a.png")).isNull());

    // Loaded again after the cancel: only the new load's own completion runs, once.
    landed.clear();
    // A picture not loaded so far is used here, since "/a.png" and "/b.png" could be answered from
    // memory without a decode to hold.
    DecodeHold again(loader);
    const ImageLoader::Token stale = loader.loadImage(url("/c.png"), nullptr, completion);
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 1; }));
    loader.cancel(stale);
    // Asked for while the decode begun for the cancelled load is still held. The new load must be
    // served, and the old token must not come back to life with it.
    const ImageLoader::Token fresh = loader.loadImage(url("/c.png"), nullptr, completion);
    again.release();
    ASSERT_TRUE(waitFor([&] { return !landed.isEmpty(); }));
    spinEventLoop(50);
    EXPECT_EQ(landed, QList<ImageLoader::Token>({fresh}));
}

TEST_F(ImageLoading, ALoadDuringTheDecodeJoinsItAndCompletionsKeepTheirOrder) {
    server.on("/a.png", picture(Qt::red));
    QList<ImageLoader::Token> landed;
    bool inMemoryFirst = true;
    const auto completion = [&](ImageLoader::Token token, const QPixmap& image, const Error&) {
        landed << token;
        EXPECT_FALSE(image.isNull());
        // Gathered with && so that one completion running before the picture is in memory spoils
        // the result for good, even if later ones find it there.
        inMemoryFirst = inMemoryFirst && !loader.imageFromMemory(url("/a.png")).isNull();
    };
    DecodeHold hold(loader);
    const ImageLoader::Token first = loader.loadImage(url("/a.png"), nullptr, completion);
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 1; }));
    // By now the answer has come and only the decode is outstanding. These two loads must attach
    // to that decode; a fresh request would raise the count checked at the end to more than one.
    const ImageLoader::Token second = loader.loadImage(url("/a.png"), nullptr, completion);
    const ImageLoader::Token third = loader.loadImage(url("/a.png"), nullptr, completion);
    spinEventLoop(50);
    EXPECT_TRUE(landed.isEmpty()) << "nothing lands before its picture is decoded";
    hold.release();
    ASSERT_TRUE(waitFor([&] { return landed.size() == 3; }));
    EXPECT_EQ(landed, QList<ImageLoader::Token>({first, second, third}));
    EXPECT_TRUE(inMemoryFirst);
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1);
}

TEST_F(ImageLoading, ALoaderThatGoesWhileDecodingCallsNothing) {
    server.on("/a.png", picture(Qt::red));
    int calls = 0;
    {
        ImageLoader going(cacheDir.path());
        // Declared after the loader and so destroyed before it, which means the hold ends while
        // the loader it refers to still exists. The counter lives outside the block so that a late
        // call would still have something valid to count on.
        DecodeHold hold(going);
        going.loadImage(url("/a.png"), nullptr,
                        [&](ImageLoader::Token, const QPixmap&, const Error&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return going.decodesPending() == 1; }));
    }
    spinEventLoop(50);
    EXPECT_EQ(calls, 0);
}

TEST_F(ImageLoading, AnswersThatAreNoPicturesFailAndAreNotKept) {
    server.on("/text", FixtureServer::Response::text("hello"));
    Error error;
    EXPECT_TRUE(load(loader, "/text", &error).isNull());
    EXPECT_EQ(error.domain(), ImageLoaderErrorDomain);
    // The request itself succeeds here, so the failure carries the loader's own domain. The 404
    // below is recognised by the status stored in the error's user info.
    EXPECT_EQ(error.code(), ImageLoaderErrorNotAnImage);
    EXPECT_TRUE(loader.cachedImage(url("/text")).isNull());

    server.on("/gone.png", FixtureServer::Response::text("", 404));
    load(loader, "/gone.png", &error);
    EXPECT_EQ(error.userInfo().value(HTTPResponseStatusCodeKey).toInt(), 404);
}

TEST_F(ImageLoading, TheDiskKeepsPicturesForAWeekAndNeverWhatMustNotBeStored) {
    ManualTimeSource time;
    server.on("/kept.png", picture(Qt::red));
    server.on("/private.png", picture(Qt::red).withHeader("Cache-Control", "no-store"));
    load(loader, "/kept.png");
    load(loader, "/private.png");
    EXPECT_TRUE(loader.imageFromDisk(url("/private.png")).isNull());

    // Six days on, the file is still within its week. The further two days below make eight, past
    // the limit. Each step opens a new loader after the clock has moved, so nothing can come from
    // an earlier loader's memory.
    time.setNow(time.now() + 6 * 86400);
    ImageLoader later(cacheDir.path());
    EXPECT_FALSE(later.imageFromDisk(url("/kept.png")).isNull());
    time.setNow(time.now() + 2 * 86400);
    ImageLoader muchLater(cacheDir.path());
    EXPECT_TRUE(muchLater.imageFromDisk(url("/kept.png")).isNull());
    load(muchLater, "/kept.png");
    // One request for the first load and one for the load after the expiry: an expired file must
    // be fetched again.
    EXPECT_EQ(server.requestsTo("/kept.png").size(), 2);
}

TEST_F(ImageLoading, APictureLongerThanItsBoundFailsAndIsNotKept) {
    const QByteArray png = TestImages::png(Qt::red, {16, 9});
    // A picture followed by more than the bound allows (decoders stop at the picture's end), and
    // one that only says it is that long.
    FixtureServer::Response streamed = picture(Qt::red);
    // The picture's own bytes are taken off so that the whole body is exactly one byte over the
    // limit. The "/within.png" case is built the same way without the extra byte and ends exactly
    // on the limit, which must still pass.
    streamed.streamedBytes = ImageLoader::kPictureLengthLimit + 1 - png.size();
    server.on("/streamed.png", streamed);
    FixtureServer::Response declared = picture(Qt::red);
    // The body is the plain small picture; only the announced length is too large. The refusal has
    // to come from that number, not from counting bytes.
    declared.declaredLength = ImageLoader::kPictureLengthLimit + 1;
    server.on("/declared.png", declared);
    FixtureServer::Response within = picture(Qt::red);
    within.streamedBytes = ImageLoader::kPictureLengthLimit - png.size();
    server.on("/within.png", within);

    for (const char* path : {"/streamed.png", "/declared.png"}) {
        SCOPED_TRACE(path);
        Error error;
        EXPECT_TRUE(load(loader, path, &error).isNull());
        EXPECT_EQ(error.domain(), NSURLErrorDomain);
        EXPECT_EQ(error.code(), NSURLErrorDataLengthExceedsMaximum);
        EXPECT_TRUE(loader.cachedImage(url(path)).isNull());
    }
    EXPECT_FALSE(load(loader, "/within.png").isNull());
}
