/*
 * Loads pictures from a local fixture server into image views and checks what is shown at each
 * moment, and whether the completion runs. Pictures are plain colours, so one pixel tells which of
 * them a view holds. Server delays, a response that never comes and a held decode keep a load at a
 * chosen stage while the test changes the view. Tests that expect silence run the event loop past
 * the moment a stale result would have arrived, then check that the completion count is still 0.
 */
#include "platform/ui/ImageView.h"
#include "platform/net/ImageLoader.h"

#include "tests/support/PictureServing.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor kRed(200, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kBlue(0, 0, 200);
const QColor kGrey(60, 60, 60);

QPixmap pixmapOf(const QColor& color) {
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return pixmap;
}

QColor colorOf(const ImageView& view) {
    // An empty view gives an invalid colour, which equals none of the four above, so a comparison
    // fails without reading a pixel that is not there.
    return view.image().isNull() ? QColor() : TestImages::colorAt(view.image(), {1, 1});
}

// What a load's completion was given, if it ran.
struct Landing {
    // A count rather than a flag, so a completion that runs twice is caught as well.
    int calls = 0;
    QPixmap image;
    Error error;

    // The returned function writes through this, so a Landing must stay in place for as long as
    // its load can still complete.
    ImageView::Completion completion() {
        return [this](const QPixmap& loaded, const Error& failure) {
            ++calls;
            image = loaded;
            error = failure;
        };
    }
};

class ImageViewLoading : public PictureServing {
protected:
    static FixtureServer::Response picture(const QColor& color, int delayMs = 0) {
        return PictureServing::picture(color, {16, 9}, delayMs);
    }

    static std::unique_ptr<ImageView> makeView(ImageLoader& with) {
        auto view = std::make_unique<ImageView>();
        // The view is handed the loader's address, so the loader has to outlive it.
        view->setImageLoader(&with);
        return view;
    }
};

} // namespace

TEST_F(ImageViewLoading, ShowsThePlaceholderAtOnceThenThePicture) {
    server.on("/a.png", picture(kRed, 150));
    auto view = makeView(loader);
    // The old picture is grey, so seeing blue below proves that the placeholder replaced it.
    view->setImage(pixmapOf(kGrey));
    Landing landing;
    view->setImageWithURL(url("/a.png"), pixmapOf(kBlue), landing.completion());
    // The event loop has not run since the call, so the placeholder must have been set inside it.
    EXPECT_EQ(colorOf(*view), kBlue);
    EXPECT_TRUE(view->isLoading());

    ASSERT_TRUE(waitFor([&] { return landing.calls > 0; }));
    EXPECT_EQ(landing.calls, 1);
    EXPECT_FALSE(landing.image.isNull());
    EXPECT_TRUE(landing.error.isNull());
    EXPECT_EQ(colorOf(*view), kRed);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1);
}

TEST_F(ImageViewLoading, WithoutPlaceholderTheOldPictureGoesAtOnce) {
    server.on("/a.png", picture(kRed, 100));
    auto view = makeView(loader);
    view->setImage(pixmapOf(kGrey));
    view->setImageWithURL(url("/a.png"));
    EXPECT_TRUE(view->image().isNull());
    // This load was given no completion, so the view itself is watched for the picture.
    ASSERT_TRUE(waitFor([&] { return !view->image().isNull(); }));
    EXPECT_EQ(colorOf(*view), kRed);
}

TEST_F(ImageViewLoading, AFailedLoadKeepsThePlaceholderAndReportsTheError) {
    server.on("/missing.png", FixtureServer::Response::text("no", 404));
    server.on("/text", FixtureServer::Response::text("not a picture"));
    // No URL at all fails the same way, so a chain of fallbacks goes on to its next step.
    for (const QUrl& address : {url("/missing.png"), url("/text"), QUrl()}) {
        auto view = makeView(loader);
        Landing landing;
        view->setImageWithURL(address, pixmapOf(kBlue), landing.completion());
        ASSERT_TRUE(waitFor([&] { return landing.calls > 0; })) << address.toString().toStdString();
        EXPECT_TRUE(landing.image.isNull());
        EXPECT_FALSE(landing.error.isNull());
        EXPECT_EQ(colorOf(*view), kBlue);
    }
}

TEST_F(ImageViewLoading, ANewLoadCancelsTheRunningOneWithoutAFailure) {
    server.on("/slow.png", picture(kRed, 300));
    server.on("/fast.png", picture(kGreen));
    auto view = makeView(loader);
    Landing first;
    Landing second;
    view->setImageWithURL(url("/slow.png"), pixmapOf(kBlue), first.completion());
    // Gives the slow request time to start, so a running load is replaced rather than one not yet
    // begun.
    spinEventLoop(50);
    view->setImageWithURL(url("/fast.png"), pixmapOf(kBlue), second.completion());
    ASSERT_TRUE(waitFor([&] { return second.calls > 0; }));
    // The slow answer is due after 300 ms, so waiting 500 ms more would reveal a late landing.
    spinEventLoop(500);
    // Being replaced is not an error: the first completion is not called at all.
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(colorOf(*view), kGreen);
    // Setting a picture directly is a new choice as well.
    server.on("/late.png", picture(kRed, 100));
    Landing third;
    view->setImageWithURL(url("/late.png"), {}, third.completion());
    view->setImage(pixmapOf(kGrey));
    spinEventLoop(300);
    EXPECT_EQ(third.calls, 0);
    EXPECT_EQ(colorOf(*view), kGrey);
}

// A reused cell: the picture of its previous row must never land on it, neither from a request
// still shared with another cell nor from a cached picture whose delivery is already queued.
TEST_F(ImageViewLoading, AStaleCompletionNeverLands) {
    server.on("/row1.png", picture(kRed, 200));
    FixtureServer::Response never;
    // This request is not answered, so the second row keeps its grey placeholder and a red picture
    // could only come from the first row.
    never.hang = true;
    server.on("/row2.png", never);
    auto reused = makeView(loader);
    auto other = makeView(loader);
    Landing row1;
    Landing otherRow1;
    reused->setImageWithURL(url("/row1.png"), pixmapOf(kBlue), row1.completion());
    other->setImageWithURL(url("/row1.png"), pixmapOf(kBlue), otherRow1.completion());
    reused->setImageWithURL(url("/row2.png"), pixmapOf(kGrey));
    // The other cell finishing shows that the shared request survived when the reused cell left
    // it.
    ASSERT_TRUE(waitFor([&] { return otherRow1.calls > 0; }));
    spinEventLoop(100);
    EXPECT_EQ(colorOf(*other), kRed);
    EXPECT_EQ(colorOf(*reused), kGrey);
    EXPECT_EQ(row1.calls, 0);
    EXPECT_EQ(server.requestsTo("/row1.png").size(), 1);

    // row1 is cached now: it shows at once, and its queued completion is overtaken.
    auto cell = makeView(loader);
    Landing cached;
    cell->setImageWithURL(url("/row1.png"), pixmapOf(kBlue), cached.completion());
    EXPECT_EQ(colorOf(*cell), kRed);
    // Follows the cached load with no turn of the event loop between, so the first completion is
    // still queued when the view moves on.
    cell->setImageWithURL(url("/row2.png"), pixmapOf(kGrey));
    spinEventLoop(100);
    EXPECT_EQ(cached.calls, 0);
    EXPECT_EQ(colorOf(*cell), kGrey);
}

TEST_F(ImageViewLoading, APictureSetWhileTheLoadDecodesStays) {
    server.on("/a.png", picture(kRed));
    auto view = makeView(loader);
    Landing landing;
    DecodeHold hold(loader);
    view->setImageWithURL(url("/a.png"), pixmapOf(kBlue), landing.completion());
    // Waits until the bytes have arrived and only the decode is left, the last stage at which the
    // view can still change its mind.
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 1; }));
    view->setImage(pixmapOf(kGreen));
    hold.release();
    ASSERT_TRUE(waitFor([&] { return loader.decodesPending() == 0; }));
    // The decode is over, but its result may still have to be delivered, so the event loop gets a
    // little longer.
    spinEventLoop(50);
    EXPECT_EQ(landing.calls, 0);
    EXPECT_EQ(colorOf(*view), kGreen);
}

TEST_F(ImageViewLoading, AMemoryHitShowsAtOnceWithoutARequest) {
    server.on("/a.png", picture(kRed));
    auto first = makeView(loader);
    Landing loaded;
    first->setImageWithURL(url("/a.png"), {}, loaded.completion());
    ASSERT_TRUE(waitFor([&] { return loaded.calls > 0; }));

    auto second = makeView(loader);
    Landing hit;
    second->setImageWithURL(url("/a.png"), pixmapOf(kBlue), hit.completion());
    // Red, not blue: with the picture in memory the placeholder is passed over.
    EXPECT_EQ(colorOf(*second), kRed);
    // The completion still comes from the event loop, never inside the call.
    EXPECT_EQ(hit.calls, 0);
    ASSERT_TRUE(waitFor([&] { return hit.calls > 0; }));
    EXPECT_FALSE(hit.image.isNull());
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1);
}

TEST_F(ImageViewLoading, AFreshLoaderFindsThePictureOnDisk) {
    server.on("/a.png", picture(kRed));
    {
        // Lives only in this block, so its memory cache goes with it and only the cache directory
        // is left for the next loader.
        ImageLoader earlier(cacheDir.path());
        auto view = makeView(earlier);
        Landing loaded;
        view->setImageWithURL(url("/a.png"), {}, loaded.completion());
        ASSERT_TRUE(waitFor([&] { return loaded.calls > 0; }));
    }
    ImageLoader fresh(cacheDir.path());
    EXPECT_TRUE(fresh.imageFromMemory(url("/a.png")).isNull());
    auto view = makeView(fresh);
    Landing landing;
    view->setImageWithURL(url("/a.png"), pixmapOf(kBlue), landing.completion());
    // The disk copy is shown within the call, just like a memory hit.
    EXPECT_EQ(colorOf(*view), kRed);
    ASSERT_TRUE(waitFor([&] { return landing.calls > 0; }));
    // The one request is the earlier loader's; the fresh one added none.
    EXPECT_EQ(server.requestsTo("/a.png").size(), 1);
}

TEST_F(ImageViewLoading, AViewThatGoesCancelsItsLoad) {
    server.on("/a.png", picture(kRed, 150));
    Landing landing;
    auto view = makeView(loader);
    view->setImageWithURL(url("/a.png"), {}, landing.completion());
    // Destroys the view with its answer still about 150 ms away. The Landing was declared first
    // and outlives it, so a stray call would be counted.
    view.reset();
    spinEventLoop(400);
    EXPECT_EQ(landing.calls, 0);
}
