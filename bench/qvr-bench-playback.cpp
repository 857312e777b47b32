// Time from `play` to the first decoded frame of the demo episode through the media layer, beside
// gst-launch-1.0 playbin on the same URL in the same run. Usage: qvr-bench-playback [MEDIA_DIR]
// (default: the media folder of the build). The last line is "first-frame ratio R" (layer / gst).

#include "platform/foundation/BuildSettings.h"
#include "platform/media/StreamingMediaPlayerController.h"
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

    // One of each first, untimed: caches, plugin registry, connections.
    layerFirstFrame(url);
    gstFirstFrame(gst, url);

    std::vector<double> layer;
    std::vector<double> reference;
    std::vector<double> startUp;
    for (int round = 0; round < kRounds; ++round) {
        if (const std::optional<double> start = gstStartUp(gst))
            startUp.push_back(*start);
        const std::optional<double> ours = layerFirstFrame(url);
        const std::optional<double> theirs = gstFirstFrame(gst, url);
        if (!ours || !theirs) {
            std::fprintf(stderr, "round %d: no first frame (%s)\n", round + 1,
                         ours ? "gst-launch" : "media layer");
            return 1;
        }
        std::printf("round %d: media layer %.1f ms, gst-launch playbin %.1f ms\n", round + 1, *ours,
                    *theirs);
        std::fflush(stdout);
        layer.push_back(*ours);
        reference.push_back(*theirs);
    }
    const double ours = median(layer);
    const double theirs = median(reference);
    std::printf("median first frame: media layer %.1f ms, gst-launch playbin %.1f ms\n", ours,
                theirs);
    // The layer runs in a started process; gst-launch's figure includes its own start.
    if (!startUp.empty())
        std::printf("median gst-launch start-up (fakesrc to fakesink): %.1f ms\n", median(startUp));
    std::printf("first-frame ratio %.2f\n", ours / theirs);
    return 0;
}
