/*
 * Loads manifests from a local server into the streaming player and checks the description,
 * notifications, errors and fragment data that come out. Many tests start with openDescribed,
 * which attaches a log and waits until the presentation is known; tests of faults and of early
 * calls build the player themselves. The live tests install a ManualTimeSource, so a re-read comes
 * due when the test advances the clock, and reReadArmed tells when one has ended and the next is
 * waiting. Notifications are expected on the main thread, fragment completions on a worker.
 */
#include "platform/media/MediaPlayerController.h"
#include "platform/media/StreamingMediaPlayerController.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "tests/platform/media/Mp4Boxes.h"
#include "tests/platform/media/NotificationLog.h"
#include "tests/platform/media/Streams.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QDateTime>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

// The player's promises to what stands on it, against scripted manifests (nothing is decoded).

namespace {

// The length is 144 s, which makes 18 fragments of 8 s. In the timeline r counts repeats after the
// first entry, so r="17" gives 18 as well and r="1" gives two. The two text sets have no label, so
// their names have to come from their ids.
const QByteArray kEpisode = R"(<?xml version="1.0"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" mediaPresentationDuration="PT2M24S">
 <Period>
  <AdaptationSet id="0" contentType="video"><Representation id="v" codecs="avc1.4d401e">
   <SegmentTemplate duration="8" media="v-$Number$.m4s"/></Representation></AdaptationSet>
  <AdaptationSet id="1" contentType="audio" lang="eng" label="English"><Representation id="a" codecs="mp4a.40.2">
   <SegmentTemplate duration="8" media="a-$Number$.m4s"/></Representation></AdaptationSet>
  <AdaptationSet id="2" contentType="audio" lang="deu" label="Deutsch"><Representation id="e" codecs="ec-3">
   <SegmentTemplate duration="8" media="e-$Number$.m4s"/></Representation></AdaptationSet>
  <AdaptationSet id="3" mimeType="application/ttml+xml" lang="eng"><Representation id="t">
   <SegmentTemplate media="t-$Number$.ttml"><SegmentTimeline><S t="0" d="8" r="17"/></SegmentTimeline></SegmentTemplate>
  </Representation></AdaptationSet>
  <AdaptationSet id="4" mimeType="application/mp4" codecs="stpp"><Representation id="s">
   <SegmentTemplate media="s-$Number$.m4s"><SegmentTimeline><S t="0" d="8" r="1"/></SegmentTimeline></SegmentTemplate>
  </Representation></AdaptationSet>
 </Period>
</MPD>)";

// Builds a live manifest with one video set and one text set of signals. The start time is cut to
// whole seconds, so callers should pass a value without a fraction. The extra attributes go into
// the MPD element as they are.
QByteArray liveManifest(double availabilityStart, int ads, const QString& attributes = {}) {
    QString timeline;
    // Entries start 60 s apart and last 30 s: two ads give 100 and 160. Raising the count adds to
    // the end and leaves earlier entries alone, like a list that grows.
    for (int i = 0; i < ads; ++i)
        timeline += QStringLiteral(R"(<S t="%1" d="30"/>)").arg(100 + 60 * i);
    const QString start =
        QDateTime::fromSecsSinceEpoch(qint64(availabilityStart), Qt::UTC).toString(Qt::ISODate);
    // All three values go in with one arg() call, so a percent sign inside an inserted value is
    // not taken for another placeholder.
    return QStringLiteral(
               R"(<MPD type="dynamic" availabilityStartTime="%1" minimumUpdatePeriod="PT2S"
        timeShiftBufferDepth="PT30S" %3><Period>
      <AdaptationSet id="0" contentType="video"><Representation id="v"><SegmentTemplate duration="8" media="v$Number$"/>
      </Representation></AdaptationSet>
      <AdaptationSet id="9" contentType="text" label="ads"><Representation id="ads">
        <SegmentTemplate media="ads/$Time$"><SegmentTimeline>%2</SegmentTimeline></SegmentTemplate>
      </Representation></AdaptationSet></Period></MPD>)")
        .arg(start, timeline, attributes)
        .toUtf8();
}

using Mp4Boxes::box;

// The shared workers down to one, and that one kept busy until released.
class HeldWorkers {
public:
    HeldWorkers()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        // The limit is lowered before the blocking task is queued. With more threads allowed,
        // other tasks would simply run beside it.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        // The task holds its own reference to the semaphore, which therefore lives until the
        // worker is through, even if this object is destroyed right after the release.
        QThreadPool::globalInstance()->start([gate = m_gate] { gate->acquire(); });
    }
    ~HeldWorkers() {
        // Needed when a test leaves early: a worker still waiting at the semaphore would hold up
        // the shared pool for whatever comes next in the process.
        release();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    void release() {
        // The exchange lets the first call through and turns later ones into nothing, so a test
        // may release by hand and the destructor can still call this.
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    // Read in the initializer list, before the constructor body changes the limit, so the
    // destructor can put the old value back.
    int m_threads;
    bool m_released = false;
};

// No manifest request runs and the next re-read is the one timer that waits.
bool reReadArmed(const ManualTimeSource& time) {
    // The activity count is shared by the whole process, so a request of another player would keep
    // this false too. The timer is needed as well: between the answer and the next timer being
    // set, no request runs either.
    return NetworkActivityIndicatorManager::sharedManager().activityCount() == 0 &&
           time.scheduledCount() == 1;
}

// Gives back a player whose presentation has been described, with its log attached. The holder
// owns the log and the plain pointer borrows it, so a second call replaces the first log. A
// timeout is noted as a failure but does not end the test, since a function with a result cannot
// use the fatal checks.
std::shared_ptr<MediaPlayerController>
openDescribed(FixtureServer& server, NotificationLog*& log,
              std::unique_ptr<NotificationLog>& holder,
              const QString& path = QStringLiteral("/episode.mpd")) {
    auto player = MediaPlayerController::initWithContentURL(QUrl(server.baseURL() + path));
    // The load has already begun here. The log still sees the first notification, because that is
    // posted from the event loop, which first runs again inside waitFor.
    holder = std::make_unique<NotificationLog>(player.get(), player.get());
    log = holder.get();
    EXPECT_TRUE(waitFor([&] { return log->count(PresentationInfoReadyNotification) == 1; }));
    return player;
}

// Gives each test its own server with the episode already on it. The players are locals of the
// test bodies, so they are gone before the log and the server are destroyed.
class StreamingMediaPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        server.on(QStringLiteral("/episode.mpd"), FixtureServer::Response::text(kEpisode));
    }
    FixtureServer server;
    std::unique_ptr<NotificationLog> holder;
    NotificationLog* log = nullptr;
};

} // namespace

TEST_F(StreamingMediaPlayer, DescribesThePresentation) {
    auto player = MediaPlayerController::init();
    // The info object exists before there is any content and is filled in later. The check after
    // loading that it is still the same object lets clients hold on to it.
    const std::shared_ptr<PresentationInfo> info = player->presentationInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->streams().empty());
    EXPECT_EQ(player->duration(), 0);

    NotificationLog notifications(player.get(), player.get());
    player->setContentURL(QUrl(server.baseURL() + QStringLiteral("/episode.mpd")));
    ASSERT_TRUE(
        waitFor([&] { return notifications.count(PresentationInfoReadyNotification) == 1; }));
    EXPECT_EQ(player->presentationInfo(), info);
    EXPECT_FALSE(info->isLive());
    EXPECT_EQ(player->duration(), 144);

    struct Expected {
        quint32 type;
        const char* name;
        const char* language;
        const char* codec;
        bool selected;
    };
    // The first video and the first audio stream start out selected; text does not. Names are the
    // label or else the id, and codecs are cut to four characters: "avc1.4d401e" becomes avc1. A
    // set without codecs compares equal to the code of an empty string.
    const Expected expected[] = {
        {MediaStreamTypeVideo, "0", "", "avc1", true},
        {MediaStreamTypeAudio, "English", "eng", "mp4a", true},
        {MediaStreamTypeAudio, "Deutsch", "deu", "ec-3", false},
        {MediaStreamTypeText, "3", "eng", "", false},
        {MediaStreamTypeText, "4", "", "stpp", false},
    };
    ASSERT_EQ(info->streams().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& stream = info->streams()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(stream->type(), expected[i].type);
        EXPECT_EQ(stream->name(), QLatin1String(expected[i].name));
        EXPECT_EQ(stream->isSelected(), expected[i].selected);
        ASSERT_EQ(stream->representations().size(), 1u);
        EXPECT_EQ(stream->representations()[0]->language(), QLatin1String(expected[i].language));
        EXPECT_EQ(stream->representations()[0]->codec(),
                  StreamRepresentation::fourCharCode(QString::fromLatin1(expected[i].codec)));
    }
    // The timeline's 18 entries of 8 s cover the same 144 s as the duration.
    EXPECT_EQ(info->streams()[3]->representations()[0]->fragments()->size(), 18u);
    // Nothing was asked to play: nothing else happened.
    EXPECT_EQ(notifications.names, QStringList{PresentationInfoReadyNotification});
}

TEST_F(StreamingMediaPlayer, AFaultPostsExactlyOneFinishWithItsError) {
    server.on(QStringLiteral("/gone.mpd"), FixtureServer::Response::text("missing", 404));
    server.on(QStringLiteral("/junk.mpd"),
              FixtureServer::Response::text("<html>not a manifest</html>"));
    // The connection ends after 100 bytes of the body, which must count as a lost connection and
    // not as a manifest that cannot be read.
    FixtureServer::Response cut = FixtureServer::Response::text(kEpisode);
    cut.cutBodyAfter = 100;
    server.on(QStringLiteral("/cut.mpd"), cut);
    // Over the manifest's bound: said at once, or only found while reading.
    FixtureServer::Response declared = FixtureServer::Response::text(kEpisode);
    // One byte over the limit is the smallest length that has to be refused, and it is known
    // before any of the body is read.
    declared.declaredLength = DashManifest::Limits().maxBytes + 1;
    server.on(QStringLiteral("/declared.mpd"), declared);
    FixtureServer::Response streamed = FixtureServer::Response::text(kEpisode);
    streamed.streamedBytes = DashManifest::Limits().maxBytes;
    server.on(QStringLiteral("/streamed.mpd"), streamed);
    struct Case {
        QString url;
        QString domain;
        qint64 code;
    };
    // Each fault keeps the domain of the layer that found it: the HTTP client for a bad status,
    // the URL layer for connection and length, the player for a body that is no manifest. The
    // refused case needs a loopback port on which nothing listens.
    const Case cases[] = {
        {server.baseURL() + QStringLiteral("/gone.mpd"), HTTPClientErrorDomain,
         NSURLErrorBadServerResponse},
        {server.baseURL() + QStringLiteral("/junk.mpd"), MediaPlayerErrorDomain,
         MediaPlayerErrorManifestInvalid},
        {server.baseURL() + QStringLiteral("/cut.mpd"), NSURLErrorDomain,
         NSURLErrorNetworkConnectionLost},
        {QStringLiteral("http://127.0.0.1:9/refused.mpd"), NSURLErrorDomain,
         NSURLErrorCannotConnectToHost},
        {server.baseURL() + QStringLiteral("/declared.mpd"), NSURLErrorDomain,
         NSURLErrorDataLengthExceedsMaximum},
        {server.baseURL() + QStringLiteral("/streamed.mpd"), NSURLErrorDomain,
         NSURLErrorDataLengthExceedsMaximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto player = MediaPlayerController::initWithContentURL(QUrl(c.url));
        NotificationLog notifications(player.get(), player.get());
        // Play is called while the manifest is still loading, so the fault arrives with playback
        // already asked for.
        player->play();
        ASSERT_TRUE(waitFor(
            [&] { return notifications.count(MPMoviePlayerPlaybackDidFinishNotification) > 0; }));
        // The wait above ends at the first finish. Spinning on, before and after the second play,
        // gives a duplicate the chance to appear before the count is compared with 1.
        spinEventLoop(100);
        player->play(); // a dead playback stays dead
        spinEventLoop(100);
        EXPECT_EQ(notifications.count(MPMoviePlayerPlaybackDidFinishNotification), 1);
        // The failure notification is for errors that leave playback alone, such as the refused
        // seek in a live presentation. A fault that ends playback must not post it too.
        EXPECT_EQ(notifications.count(PlayerFailureNotification), 0);
        EXPECT_EQ(notifications.count(PresentationInfoReadyNotification), 0);
        const QVariantMap info = notifications.last(MPMoviePlayerPlaybackDidFinishNotification);
        EXPECT_EQ(info.value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt(),
                  MPMovieFinishReasonPlaybackError);
        const Error error =
            info.value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey).value<Error>();
        EXPECT_EQ(error.domain(), c.domain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(notifications.offMainThread, 0);
    }
}

TEST_F(StreamingMediaPlayer, AnUnusableContentURLFinishesOncePlayIsCalled) {
    // In turn: no URL, a relative one, one without a host, a scheme other than HTTP, a local file,
    // and a host that cannot be parsed.
    const QString urls[] = {
        QString(),
        QStringLiteral("manifest.mpd"),
        QStringLiteral("http://"),
        QStringLiteral("ftp://127.0.0.1/manifest.mpd"),
        QStringLiteral("file:///tmp/manifest.mpd"),
        QStringLiteral("http://[::1/manifest.mpd"),
    };
    for (const QString& url : urls) {
        // The URL can come with the creation or afterwards; both ways have to behave the same.
        for (const bool atInit : {true, false}) {
            SCOPED_TRACE(url.toStdString() + (atInit ? " at init" : " set later"));
            auto player = atInit ? MediaPlayerController::initWithContentURL(QUrl(url))
                                 : MediaPlayerController::init();
            if (!atInit)
                player->setContentURL(QUrl(url));
            NotificationLog notifications(player.get(), player.get());
            // Gives a premature report time to show up. The log must still be empty, as an
            // unusable URL counts as a fault once play is asked for.
            spinEventLoop(20);
            EXPECT_TRUE(notifications.names.isEmpty()) << "nothing before play";
            player->play();
            // The finish is posted from the event loop, not from within play(), so a caller is not
            // called back before play() returns.
            EXPECT_TRUE(notifications.names.isEmpty()) << "nothing inside play";
            ASSERT_TRUE(waitFor([&] {
                return notifications.count(MPMoviePlayerPlaybackDidFinishNotification) > 0;
            }));
            player->play();
            spinEventLoop(20);
            // Comparing the whole list also rules out state changes, and the second play must not
            // have added a second finish.
            EXPECT_EQ(notifications.names, QStringList{MPMoviePlayerPlaybackDidFinishNotification});
            const QVariantMap info = notifications.last(MPMoviePlayerPlaybackDidFinishNotification);
            EXPECT_EQ(info.value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt(),
                      MPMovieFinishReasonPlaybackError);
            const Error error =
                info.value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey).value<Error>();
            EXPECT_EQ(error.domain(), MediaPlayerErrorDomain);
            EXPECT_EQ(error.code(), MediaPlayerErrorNoContent);
            EXPECT_EQ(notifications.offMainThread, 0);
        }
    }
    EXPECT_EQ(server.requestCount(), 0);

    // A usable URL given before the report runs plays instead.
    auto player = MediaPlayerController::init();
    NotificationLog notifications(player.get(), player.get());
    player->play();
    // No event loop has run since play(), so the report about missing content is still pending.
    // The new URL has to withdraw it, or a finish would follow a presentation that loads well.
    player->setContentURL(QUrl(server.baseURL() + QStringLiteral("/episode.mpd")));
    ASSERT_TRUE(
        waitFor([&] { return notifications.count(PresentationInfoReadyNotification) == 1; }));
    spinEventLoop(50);
    EXPECT_EQ(notifications.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
}

TEST_F(StreamingMediaPlayer, MediaTheDecoderCannotReadIsOneFault) {
    // A well-formed manifest over segments of an unknown codec that hold no media at all.
    server.on(QStringLiteral("/unknown.mpd"), FixtureServer::Response::text(R"(<MPD type="static"
        mediaPresentationDuration="PT16S"><Period><AdaptationSet contentType="video" mimeType="video/mp4">
        <Representation id="v" codecs="zzz9.1"><SegmentTemplate duration="8" media="junk-$Number$.m4s"
        initialization="junk-init.mp4"/></Representation></AdaptationSet></Period></MPD>)"));
    // The fallback answers the paths without a route of their own, so the initialization and the
    // media segments are all the same 4096 bytes of junk.
    server.setFallback([](const FixtureServer::Request&) {
        return FixtureServer::Response::text(QByteArray(4096, 'x'));
    });
    auto player = openDescribed(server, log, holder, QStringLiteral("/unknown.mpd"));
    // The codec survives the trip into a four-character code and back as its first four
    // characters, known or not: "zzz9.1" gives zzz9.
    EXPECT_EQ(StreamRepresentation::fourCharCodeText(
                  streamOf(*player, MediaStreamTypeVideo)->representations()[0]->codec()),
              QStringLiteral("zzz9"));
    player->play();
    // The fault comes from the decoder after it has tried the segments, not from the manifest, so
    // this wait is given 20 s.
    ASSERT_TRUE(
        waitFor([&] { return log->count(MPMoviePlayerPlaybackDidFinishNotification) > 0; }, 20000));
    spinEventLoop(300);
    EXPECT_EQ(log->count(MPMoviePlayerPlaybackDidFinishNotification), 1);
    EXPECT_EQ(log->count(PlayerFailureNotification), 0);
    const QVariantMap info = log->last(MPMoviePlayerPlaybackDidFinishNotification);
    EXPECT_EQ(info.value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt(),
              MPMovieFinishReasonPlaybackError);
    EXPECT_EQ(info.value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey).value<Error>().domain(),
              MediaPlayerErrorDomain);
    // The decoder may have buffered the junk first; it was described before all the same.
    EXPECT_LT(log->indexOf(PresentationInfoReadyNotification),
              log->firstPlayable() < 0 ? 1 : log->firstPlayable());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
}

TEST_F(StreamingMediaPlayer, StopPostsStoppedAndNoFinish) {
    auto player = openDescribed(server, log, holder);
    // Nothing was played before, yet stop still posts its one state change. Stopping is the
    // client's own act, so no finish may follow.
    player->stop();
    spinEventLoop(100);
    EXPECT_EQ(log->count(MPMoviePlayerPlaybackStateDidChangeNotification), 1);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(log->count(MPMoviePlayerPlaybackDidFinishNotification), 0);
}

TEST_F(StreamingMediaPlayer, StreamSelectionFlagsShowWhatPlays) {
    auto player = openDescribed(server, log, holder);
    const std::shared_ptr<PresentationInfo> info = player->presentationInfo();
    const auto video = streamOf(*player, MediaStreamTypeVideo);
    const auto english = streamOf(*player, MediaStreamTypeAudio, 0);
    const auto german = streamOf(*player, MediaStreamTypeAudio, 1);
    const auto text = streamOf(*player, MediaStreamTypeText);

    // Setting flags changes nothing that plays; they are a request that applyStreamSelection
    // reads. It then rewrites them to show the outcome.
    english->setSelected(false);
    german->setSelected(true);
    text->setSelected(true);
    video->setSelected(false);
    Error error;
    EXPECT_TRUE(player->applyStreamSelection(info, &error));
    // Just the audio choice is taken over. The video stays selected although it was switched off,
    // and the text stays unselected although it was switched on.
    EXPECT_EQ(std::make_tuple(video->isSelected(), english->isSelected(), german->isSelected(),
                              text->isSelected()),
              std::make_tuple(true, false, true, false));

    // No audio asked for: refused, and the flags go back to what plays.
    german->setSelected(false);
    // German was playing, so its flag returns and English stays off: a refused request leaves the
    // flags telling the truth about playback.
    EXPECT_FALSE(player->applyStreamSelection(info, &error));
    EXPECT_EQ(error.domain(), MediaPlayerErrorDomain);
    EXPECT_EQ(error.code(), MediaPlayerErrorInvalidStreamSelection);
    EXPECT_TRUE(german->isSelected());
    EXPECT_FALSE(english->isSelected());

    // Two asked for: the first one plays.
    english->setSelected(true);
    // English stands before German in the list of streams, which decides between them; German
    // loses its flag.
    EXPECT_TRUE(player->applyStreamSelection(info, &error));
    EXPECT_TRUE(english->isSelected());
    EXPECT_FALSE(german->isSelected());

    // The refusal above left this same code in the variable. Without the reset the next check
    // would pass even if the call did not set an error.
    error = Error();
    // An info that is not the player's own, here a new and empty one, is refused in the same way.
    EXPECT_FALSE(player->applyStreamSelection(std::make_shared<PresentationInfo>(), &error));
    EXPECT_EQ(error.code(), MediaPlayerErrorInvalidStreamSelection);
    // Refusals are told through the return value and the error argument, not through a
    // notification.
    EXPECT_EQ(log->count(PlayerFailureNotification), 0);
}

TEST_F(StreamingMediaPlayer, SelectionAndCursorsNeedTheirOwnDescribedPresentation) {
    auto undescribed = MediaPlayerController::init();
    Error error;
    // The info passed in is the player's own, so what is refused here is the state: nothing has
    // been described yet.
    EXPECT_FALSE(undescribed->applyStreamSelection(undescribed->presentationInfo(), &error));
    EXPECT_EQ(error.code(), MediaPlayerErrorOperationNotValidInState);

    auto player = openDescribed(server, log, holder);
    // Both players load the same URL, so their representations have equal contents but are
    // separate objects. The player has to go by identity and refuse the foreign one.
    auto other = MediaPlayerController::initWithContentURL(
        QUrl(server.baseURL() + QStringLiteral("/episode.mpd")));
    ASSERT_TRUE(waitFor([&] { return !other->presentationInfo()->streams().empty(); }));
    const auto foreign = streamOf(*other, MediaStreamTypeText)->representations()[0];
    // Cleared because the call on the undescribed player left the same code that is expected next.
    error = Error();
    EXPECT_EQ(player->fragmentCursorForRepresentation(foreign, 0, &error), nullptr);
    EXPECT_EQ(error.code(), MediaPlayerErrorOperationNotValidInState);
    EXPECT_EQ(player->fragmentCursorForRepresentation(nullptr, 0, &error), nullptr);

    const auto own = streamOf(*player, MediaStreamTypeText)->representations()[0];
    const auto cursor = player->fragmentCursorForRepresentation(own, 0, &error);
    ASSERT_TRUE(cursor);
    // Numbers in the template start at 1, so the fragment at time 0 is t-1. The relative name is
    // resolved against the manifest's address.
    EXPECT_EQ(cursor->currentDescriptor()->url().toString(),
              server.baseURL() + QStringLiteral("/t-1.ttml"));
}

TEST_F(StreamingMediaPlayer, TextFragmentsArriveAsDocumentsOnAWorker) {
    server.on(QStringLiteral("/t-2.ttml"), FixtureServer::Response::text("<tt>raw</tt>"));
    // The 'moof' is empty, so there are no sample sizes and the whole 'mdat' payload is one
    // document.
    server.on(QStringLiteral("/s-1.m4s"),
              FixtureServer::Response::text(box("moof", "") + box("mdat", "<tt>boxed</tt>")));
    server.on(QStringLiteral("/s-2.m4s"), FixtureServer::Response::text("nope", 500));
    auto player = openDescribed(server, log, holder);

    struct Arrival {
        QString url;
        double start = 0;
        QByteArray data;
        Error error;
        bool onWorker = false;
    };
    // Guards the arrivals, which workers append while the main thread polls their number.
    std::mutex mutex;
    std::vector<Arrival> arrivals;
    const auto completion = [&](const std::shared_ptr<StreamRepresentation>&,
                                const FragmentDescriptor& descriptor, const QByteArray& data,
                                const Error& error) {
        const std::lock_guard lock(mutex);
        arrivals.push_back({descriptor.url().path(), descriptor.startTime(), data, error,
                            QThread::currentThread() != QCoreApplication::instance()->thread()});
    };
    Error error;
    // Time 9 lies in the fragment from 8 to 16, the second one. That is why t-2 is the file served
    // above and 8 the start time expected below.
    const auto raw = player->fragmentCursorForRepresentation(
        streamOf(*player, MediaStreamTypeText, 0)->representations()[0], 9, &error);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(player->fetchFragmentDataAtCursor(raw, completion));
    const auto boxed = player->fragmentCursorForRepresentation(
        streamOf(*player, MediaStreamTypeText, 1)->representations()[0], 0, &error);
    ASSERT_TRUE(boxed);
    // A fetch takes the descriptor that is current at the call, so the cursor can move on at once
    // without waiting for the data. The stream has two fragments, giving s-1 and s-2.
    while (boxed->currentDescriptor()) {
        EXPECT_TRUE(player->fetchFragmentDataAtCursor(boxed, completion));
        boxed->advance(&error);
    }
    // Past the end nothing can be fetched: the call returns false and its completion is not
    // expected to run, which leaves three arrivals in all.
    EXPECT_FALSE(player->fetchFragmentDataAtCursor(boxed, completion));
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard lock(mutex);
        return arrivals.size() == 3;
    }));
    // The fetches finish in no fixed order. Sorting by path puts s-1, s-2 and t-2 at positions 0,
    // 1 and 2.
    std::sort(arrivals.begin(), arrivals.end(),
              [](const Arrival& a, const Arrival& b) { return a.url < b.url; });
    EXPECT_EQ(arrivals[0].url, QStringLiteral("/s-1.m4s"));
    EXPECT_EQ(arrivals[0].data, QByteArray("<tt>boxed</tt>"));
    EXPECT_EQ(arrivals[1].url, QStringLiteral("/s-2.m4s"));
    // A failed fetch still reaches the completion, with the HTTP client's error.
    EXPECT_EQ(arrivals[1].error.domain(), HTTPClientErrorDomain);
    EXPECT_EQ(arrivals[2].url, QStringLiteral("/t-2.ttml"));
    EXPECT_EQ(arrivals[2].start, 8);
    EXPECT_EQ(arrivals[2].data, QByteArray("<tt>raw</tt>"));
    for (const Arrival& arrival : arrivals)
        EXPECT_TRUE(arrival.onWorker) << arrival.url.toStdString();
}

TEST_F(StreamingMediaPlayer, EachSampleOfARangeOfAFileArrivesAsADocument) {
    const QByteArray first = "<tt><body><p>one</p></body></tt>";
    const QByteArray second = "<tt><body><p>two</p></body></tt>";
    const QByteArray segment = Mp4Boxes::segment({first, second});
    // The padding before and after the segment makes a wrong offset visible: bytes of x or y are
    // no boxes. The segment has 176 bytes, so with both ends included the range is 100 to 275.
    const QByteArray file = QByteArray(100, 'x') + segment + QByteArray(50, 'y');
    server.on(QStringLiteral("/ranged.mpd"),
              FixtureServer::Response::text(
                  QStringLiteral(
                      R"(<MPD type="static" mediaPresentationDuration="PT10S"><Period>
                     <AdaptationSet mimeType="application/mp4" codecs="stpp" lang="eng">
                     <Representation id="s"><BaseURL>subs.mp4</BaseURL><SegmentList duration="10">
                     <SegmentURL mediaRange="100-%1"/></SegmentList></Representation></AdaptationSet>
                     </Period></MPD>)")
                      .arg(100 + segment.size() - 1)
                      .toUtf8()));
    // The exact range gets just the segment, with the status for partial content. Any other
    // request gets the whole file.
    server.on(QStringLiteral("/subs.mp4"), [&](const FixtureServer::Request& request) {
        const QByteArray expected = "bytes=100-" + QByteArray::number(100 + segment.size() - 1);
        if (request.header("Range") != expected)
            return FixtureServer::Response::text(file);
        return FixtureServer::Response::text(segment, 206);
    });
    auto player = openDescribed(server, log, holder, QStringLiteral("/ranged.mpd"));
    std::mutex mutex;
    std::vector<QByteArray> documents;
    Error error;
    const auto cursor = player->fragmentCursorForRepresentation(
        streamOf(*player, MediaStreamTypeText)->representations()[0], 0, &error);
    ASSERT_TRUE(cursor);
    // One fetch, two completions: the segment's run holds two samples and each is handed over as a
    // document of its own.
    ASSERT_TRUE(player->fetchFragmentDataAtCursor(
        cursor, [&](const std::shared_ptr<StreamRepresentation>&, const FragmentDescriptor&,
                    const QByteArray& data, const Error& fetchError) {
            const std::lock_guard lock(mutex);
            EXPECT_TRUE(fetchError.isNull());
            documents.push_back(data);
        }));
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard lock(mutex);
        return documents.size() == 2;
    }));
    // Lets a third completion show up, if there were one, before the list is compared as a whole.
    spinEventLoop(50);
    const std::lock_guard lock(mutex);
    EXPECT_EQ(documents, (std::vector<QByteArray>{first, second}));
    // Both documents have to come out of a single request for the file.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/subs.mp4")).size(), 1);
}

TEST_F(StreamingMediaPlayer, LiveManifestIsReReadAndAGrownTextListIsTold) {
    // A whole number of seconds, because liveManifest drops fractions when it writes the start
    // time.
    ManualTimeSource time(1'767'225'600.0);
    // Read by the handler at each request, so raising it later makes the next answer carry a
    // longer list.
    std::atomic<int> ads = 1;
    server.on(QStringLiteral("/live.mpd"), [&](const FixtureServer::Request&) {
        return FixtureServer::Response::text(liveManifest(time.now() - 200, ads.load()));
    });
    auto player = openDescribed(server, log, holder, QStringLiteral("/live.mpd"));
    const std::shared_ptr<PresentationInfo> info = player->presentationInfo();
    EXPECT_TRUE(info->isLive());
    // A live presentation has no end, and its duration reads 0.
    EXPECT_EQ(player->duration(), 0);
    const auto adsStream = info->streams().at(1);
    ASSERT_EQ(adsStream->name(), QStringLiteral("ads"));
    ASSERT_EQ(adsStream->representations()[0]->fragments()->size(), 1u);
    // Watches the stream itself, since a grown list is posted with the stream as its object.
    NotificationLog streamLog(adsStream.get());

    // Re-read at the minimum update period, unchanged: nobody is told.
    const int before = server.requestCount();
    // The manifest sets its update period to 2 s, so this is just enough for the timer to come
    // due.
    time.advance(2.0);
    // Waiting for the request alone would not do. If the clock moved on before the next timer was
    // set, the following advance would find nothing to fire.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == before + 1 && reReadArmed(time); }));
    EXPECT_EQ(streamLog.count(FragmentListChangedNotification), 0);

    ads = 2;
    time.advance(2.0);
    ASSERT_TRUE(waitFor([&] { return streamLog.count(FragmentListChangedNotification) == 1; }));
    // The stream is told twice over, as the notification's object and in its user info, and both
    // have to be the one the client already holds.
    EXPECT_EQ(streamLog.objects.front(), adsStream.get());
    EXPECT_EQ(streamLog.userInfos.front()
                  .value(FragmentListChangedStreamKey)
                  .value<std::shared_ptr<PresentationStream>>(),
              adsStream);
    // The same objects, the longer list.
    EXPECT_EQ(player->presentationInfo(), info);
    EXPECT_EQ(info->streams().at(1), adsStream);
    ASSERT_EQ(adsStream->representations()[0]->fragments()->size(), 2u);
    // The second entry starts at 100 + 60 = 160.
    EXPECT_EQ(adsStream->representations()[0]->fragments()->at(1).startTime(), 160);
    // The video window slid too, but only text streams are told about.
    EXPECT_EQ(log->count(FragmentListChangedNotification), 0);

    // A live presentation cannot seek: the failure says so and playback is left alone.
    const double now = player->currentPlaybackTime();
    // The refusal is posted inside the call, so the checks follow without waiting. The position is
    // compared exactly, which works because the manual clock stands still.
    player->setCurrentPlaybackTime(5);
    EXPECT_EQ(log->count(PlayerFailureNotification), 1);
    EXPECT_EQ(
        log->last(PlayerFailureNotification).value(PlayerFailureErrorKey).value<Error>().code(),
        MediaPlayerErrorOperationNotValidInState);
    EXPECT_EQ(player->currentPlaybackTime(), now);
    EXPECT_EQ(log->count(MPMoviePlayerPlaybackDidFinishNotification), 0);

    // Stopped, it is not re-read any more.
    player->stop();
    const int requests = server.requestCount();
    // Five update periods pass, so a timer left running after the stop would have sent a request
    // by the end of the spin.
    time.advance(10.0);
    spinEventLoop(100);
    EXPECT_EQ(server.requestCount(), requests);
}

TEST_F(StreamingMediaPlayer, ALivePresentationStandsBehindTheLiveEdgeByItsDelay) {
    struct Case {
        QString attributes;
        double behind;
    };
    // The video fragments last 8 s; the ad signal's 30 s are not the media's.
    const Case cases[] = {
        {QStringLiteral(R"(suggestedPresentationDelay="PT10S" maxSegmentDuration="PT8S")"), 10},
        {QStringLiteral(R"(maxSegmentDuration="PT6S")"), 18},
        {QString(), 24},
    };
    ManualTimeSource time(1'767'225'600.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        // The start is worked out anew on each pass, so the live edge is at 200 s again although
        // the clock has moved on by a second.
        server.on(QStringLiteral("/live.mpd"),
                  FixtureServer::Response::text(liveManifest(time.now() - 200, 3, c.attributes)));
        auto player = openDescribed(server, log, holder, QStringLiteral("/live.mpd"));
        // The three cases give 190, 182 and 176.
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 200 - c.behind);
        // One second is less than the update period, so no re-read comes between. The position
        // moves with the clock although play was not called.
        time.advance(1.0);
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 201 - c.behind);
    }
}

TEST_F(StreamingMediaPlayer, ALiveReReadThatFailsKeepsTheLastDescription) {
    ManualTimeSource time(1'767'225'600.0);
    server.on(QStringLiteral("/live.mpd"),
              FixtureServer::Response::text(liveManifest(time.now() - 200, 1)));
    auto player = openDescribed(server, log, holder, QStringLiteral("/live.mpd"));
    // A success status with a body that breaks off inside its first tag: the request works and the
    // reading fails.
    server.on(QStringLiteral("/live.mpd"), FixtureServer::Response::text("<MPD", 200));
    const int before = server.requestCount();
    time.advance(2.0);
    // Each answer, good or bad, arms the next re-read.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == before + 1 && reReadArmed(time); }));
    // Now the request itself fails, the other way in which a re-read can go wrong.
    server.on(QStringLiteral("/live.mpd"), FixtureServer::Response::text("gone", 503));
    time.advance(2.0);
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == before + 2 && reReadArmed(time); }));
    // And it keeps trying.
    server.on(QStringLiteral("/live.mpd"),
              FixtureServer::Response::text(liveManifest(time.now() - 200, 2)));
    time.advance(2.0);
    // Waits for the list itself, as the proof that the third answer was both fetched and taken
    // over. The same read would fail if a bad answer had emptied the description.
    ASSERT_TRUE(waitFor([&] {
        return player->presentationInfo()
                   ->streams()
                   .at(1)
                   ->representations()[0]
                   ->fragments()
                   ->size() == 2;
    }));
    // A failed re-read stays silent: neither the finish nor the failure notification may tell of
    // it.
    EXPECT_EQ(log->count(MPMoviePlayerPlaybackDidFinishNotification), 0);
    EXPECT_EQ(log->count(PlayerFailureNotification), 0);
}

TEST_F(StreamingMediaPlayer, ManifestsAreReadOffTheMainThread) {
    // The largest live window the reader's limits let through takes longer than a frame to
    // read; the main thread only takes the outcome. With the workers held, nothing is read.
    HeldWorkers workers;
    // Each of the four representations has a window of a year in 1 s fragments, about 31.5
    // million, far more than the limit lets through.
    QString representations;
    for (int i = 0; i < 4; ++i)
        representations += QStringLiteral(R"(<Representation id="v%1"/>)").arg(i);
    server.on(QStringLiteral("/large.mpd"),
              FixtureServer::Response::text(
                  QStringLiteral(
                      R"(<MPD type="dynamic" availabilityStartTime="2025-01-01T00:00:00Z"
                        timeShiftBufferDepth="P1Y"><Period><AdaptationSet id="0" contentType="video">
                        <SegmentTemplate duration="1" media="$RepresentationID$/$Number$.m4s"/>%1
                        </AdaptationSet></Period></MPD>)")
                      .arg(representations)
                      .toUtf8()));
    auto player = MediaPlayerController::initWithContentURL(
        QUrl(server.baseURL() + QStringLiteral("/large.mpd")));
    NotificationLog notifications(player.get(), player.get());
    // The activity count is also 0 before the request starts, so the request count has to be
    // checked with it. Together they say that the manifest has arrived and waits to be read.
    EXPECT_TRUE(waitFor([&] {
        return server.requestCount() == 1 &&
               NetworkActivityIndicatorManager::sharedManager().activityCount() == 0;
    }));
    // Were the manifest read on the main thread, the description would be posted during this time
    // although the worker is held.
    spinEventLoop(100);
    EXPECT_EQ(notifications.count(PresentationInfoReadyNotification), 0);

    // Frees the one worker, which then gets to the waiting manifest.
    workers.release();
    EXPECT_TRUE(waitFor([&] { return notifications.count(PresentationInfoReadyNotification) == 1; },
                        20000));
    const auto& reps = player->presentationInfo()->streams().at(0)->representations();
    ASSERT_EQ(reps.size(), 4u);
    // Each representation is cut to the limit by itself; the four do not share it.
    for (const auto& rep : reps)
        EXPECT_EQ(rep->fragments()->size(), std::size_t(DashManifest::Limits().maxFragments));
    // The reading moved to a worker, but its outcome still has to be posted on the main thread.
    EXPECT_EQ(notifications.offMainThread, 0);
}
