// Time from `play` to the first decoded frame of the demo episode through the media layer, and
// from the play tap to the first frame painted in the player screen's video view (the screen
// opened as the "VideoPlayer" segue opens it), beside gst-launch-1.0 playbin on the same URL in
// the same run. Usage: qvr-bench-playback [MEDIA_DIR] (default: the media folder of the build).
// The last lines are "first-frame ratio R" (layer / gst) and "play-to-screen ratio R"
// (screen / gst).

#include "app/QVRStoryboard.h"
#include "core/model/QVREpisode.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Resources.h"
#include "platform/media/StreamingMediaPlayerController.h"
#include "platform/media/VideoView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"
#include "tools/demo-service/DemoService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kTimeoutMs = 30000;

// Runs the event loop until `done` says so or the time is up.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::optional<double> layerFirstFrame(const QUrl& url) {
    QElapsedTimer timer;
    std::optional<double> first;
    timer.start();
    auto player = std::make_unique<StreamingMediaPlayerController>(url);
    QObject::connect(player->videoSink(), &QVideoSink::videoFrameChanged, player->videoSink(),
                     [&](const QVideoFrame& frame) {
                         if (!first && frame.isValid())
                             first = double(timer.nsecsElapsed()) / 1e6;
                     });
    player->play();
    spinUntil([&] { return first.has_value(); }, kTimeoutMs);
    player->stop();
    player.reset();
    return first;
}

// The screen a play tap is made on: it hands the episode to the player screen as the details
// screen does when it performs "VideoPlayer".
class PlayingScreen : public ViewController {
public:
    explicit PlayingScreen(std::shared_ptr<QVREpisode> episode)
        : m_episode(std::move(episode)) {}

    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override {
        ViewController::prepareForSegue(segue, sender);
        QVRPlayerManager::sharedManager()->setResource(m_episode);
        if (auto* player =
                qobject_cast<QVRPlayerViewController*>(segue.destinationViewController()))
            player->play();
    }

private:
    std::shared_ptr<QVREpisode> m_episode;
};

// Notes the first paint of a video view with a frame where some of the picture shows: inside the
// window (the screen slides in from below), outside the black bands of its aspect-fit scaling
// and not under the widgets stacked above it (the bars); `painted` runs just after that paint.
class FirstVideoPaint : public QObject {
public:
    explicit FirstVideoPaint(std::function<void()> painted)
        : m_painted(std::move(painted)) {
        qApp->installEventFilter(this);
    }

    // The part of the picture the window shows, in the window's coordinates.
    static QRegion shownPicture(const QWidget* view, const QSize& frame) {
        const QWidget* window = view->window();
        const QRect picture =
            ImageView::targetRect(frame, view->rect(), ImageView::ContentMode::ScaleAspectFit)
                .toAlignedRect();
        QRegion shown = picture.translated(view->mapTo(window, QPoint())) & window->rect();
        const QWidget* parent = view->parentWidget();
        bool above = false;
        for (const QObject* child : parent ? parent->children() : QObjectList()) {
            const auto* sibling = qobject_cast<const QWidget*>(child);
            if (sibling == view)
                above = true;
            else if (above && sibling && sibling->isVisible())
                shown -= QRect(sibling->mapTo(window, QPoint()), sibling->size());
        }
        return shown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* video = qobject_cast<VideoView*>(watched);
        if (m_seen || event->type() != QEvent::Paint || !video || !video->hasFrame() ||
            shownPicture(video, frameSize()).isEmpty())
            return false;
        m_seen = true;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, this, m_painted);
        return false;
    }

private:
    // Of the main player the session plays aspect fit.
    static QSize frameSize() {
        const auto* player = dynamic_cast<const StreamingMediaPlayerController*>(
            QVRPlayerManager::sharedManager()->mainPresentationPlayer().get());
        return player ? player->videoSink()->videoSize() : QSize();
    }

    std::function<void()> m_painted;
    bool m_seen = false;
};

// From the play tap to the first frame on screen; the screen is closed again afterwards.
std::optional<double> screenFirstFrame(Window& window, QVRStoryboard& storyboard, const QUrl& url) {
    auto episode = std::make_shared<QVREpisode>();
    episode->setEpisodeID(1);
    episode->setVideoStreamURL(url.toString());
    auto* host = new PlayingScreen(episode);
    window.setRootViewController(host);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    std::optional<double> first;
    FirstVideoPaint watch([&] { first = double(timer.nsecsElapsed()) / 1e6; });
    timer.start();
    storyboard.performSegue(QStringLiteral("VideoPlayer"), host, host);
    spinUntil([&] { return first.has_value(); }, kTimeoutMs);

    QVRPlayerManager& manager = *QVRPlayerManager::sharedManager();
    host->dismissViewController(false);
    spinUntil([&] { return !host->presentedViewController(); }, kTimeoutMs);
    manager.resetPlayer();
    manager.setDelegate(nullptr);
    manager.setResource(nullptr);
    manager.setLastSavedPlaybackTime(0);
    window.setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return first;
}

// Time to the first buffer of a gst-launch-1.0 pipeline given its arguments.
std::optional<double> gstFirstBuffer(const QString& gst, const QStringList& pipeline) {
    QProcess process;
    std::optional<double> first;
    QByteArray output;
    QElapsedTimer timer;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] {
        output += process.readAllStandardOutput();
        // A verbose fakesink reports each buffer it is handed as a "chain" message.
        if (!first && output.contains("videosink") && output.contains("chain"))
            first = double(timer.nsecsElapsed()) / 1e6;
    });
    timer.start();
    process.start(gst, QStringList{QStringLiteral("-v")} + pipeline);
    spinUntil([&] { return first.has_value() || process.state() == QProcess::NotRunning; },
              kTimeoutMs);
    process.kill();
    process.waitForFinished(5000);
    return first;
}

std::optional<double> gstFirstFrame(const QString& gst, const QUrl& url) {
    return gstFirstBuffer(gst, {QStringLiteral("playbin"), QStringLiteral("uri=") + url.toString(),
                                QStringLiteral("video-sink=fakesink name=videosink silent=false"),
                                QStringLiteral("audio-sink=fakesink")});
}

// What starting gst-launch itself costs: the first buffer of a pipeline that does nothing.
std::optional<double> gstStartUp(const QString& gst) {
    return gstFirstBuffer(gst, {QStringLiteral("fakesrc"), QStringLiteral("num-buffers=1"),
                                QStringLiteral("!"), QStringLiteral("fakesink"),
                                QStringLiteral("name=videosink"), QStringLiteral("silent=false")});
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString defaultMediaDir() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../media"));
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    const QString mediaDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultMediaDir();
    if (!QFile::exists(QDir(mediaDir).filePath(QStringLiteral(".recipe")))) {
        std::fprintf(stderr, "no demo media in %s: run scripts/prepare-media.sh first\n",
                     qPrintable(mediaDir));
        return 1;
    }
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty()) {
        std::fprintf(stderr, "gst-launch-1.0 is missing (gstreamer1.0-tools)\n");
        return 1;
    }

    DemoService::Options options;
    options.mediaDir = mediaDir;
    DemoService service(BuildSettings(), options);
    if (!service.listen()) {
        std::fprintf(stderr, "cannot start the demo service\n");
        return 1;
    }
    const QUrl url(service.baseURL() + QStringLiteral("/media/episode/manifest.mpd"));
    std::printf("demo episode: %s, %d rounds\n", qPrintable(url.toString()), kRounds);

    QVRStoryboard storyboard;
    Window window;
    window.resize(1024, 768);
    window.show();

    // One of each first, untimed: caches, plugin registry, connections.
    layerFirstFrame(url);
    screenFirstFrame(window, storyboard, url);
    gstFirstFrame(gst, url);

    std::vector<double> layer;
    std::vector<double> screen;
    std::vector<double> reference;
    std::vector<double> startUp;
    for (int round = 0; round < kRounds; ++round) {
        if (const std::optional<double> start = gstStartUp(gst))
            startUp.push_back(*start);
        const std::optional<double> ours = layerFirstFrame(url);
        const std::optional<double> shown = screenFirstFrame(window, storyboard, url);
        const std::optional<double> theirs = gstFirstFrame(gst, url);
        if (!ours || !shown || !theirs) {
            std::fprintf(stderr, "round %d: no first frame (%s)\n", round + 1,
                         !ours    ? "media layer"
                         : !shown ? "player screen"
                                  : "gst-launch");
            return 1;
        }
        std::printf("round %d: media layer %.1f ms, player screen %.1f ms, gst-launch playbin "
                    "%.1f ms\n",
                    round + 1, *ours, *shown, *theirs);
        std::fflush(stdout);
        layer.push_back(*ours);
        screen.push_back(*shown);
        reference.push_back(*theirs);
    }
    const double ours = median(layer);
    const double shown = median(screen);
    const double theirs = median(reference);
    std::printf("median first frame: media layer %.1f ms, gst-launch playbin %.1f ms\n", ours,
                theirs);
    std::printf("median play tap to the first frame on the player screen: %.1f ms\n", shown);
    // The layer runs in a started process; gst-launch's figure includes its own start.
    if (!startUp.empty())
        std::printf("median gst-launch start-up (fakesrc to fakesink): %.1f ms\n", median(startUp));
    std::printf("first-frame ratio %.2f\n", ours / theirs);
    std::printf("play-to-screen ratio %.2f\n", shown / theirs);
    return 0;
}
