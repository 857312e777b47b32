// The home screen's first load against the demo service on loopback, in this process, at
// 1024x768: from the shell's start (the splash fetching the configuration, then the home
// screen's batch) until every picture in view is drawn, beside the same requests the load made,
// sent again by the bare HTTP client in the same order (configuration, lists, series, pictures)
// without mapping, decoding or drawing anything. Then the paint time of one carousel frame and
// the widgets the slider keeps alive over 2,000 items. Last line: "home/bare ratio R".

#include "HomeFilled.h"

#include "app/QVRStoryboard.h"
#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tools/demo-service/DemoService.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kTimeoutMs = 30000;
constexpr int kSettleMs = 600;
constexpr int kCarouselFrames = 120;
constexpr int kFramesPerItem = 30;
constexpr int kSliderItems = 2000;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until `quit` is called or the time is up.
template <typename Start> void runLoop(Start start) {
    QEventLoop loop;
    bool quitted = false;
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    start([&loop, &quitted] {
        quitted = true;
        loop.quit();
    });
    // A quit before the loop runs would be lost.
    if (!quitted)
        loop.exec();
}

// The event loop runs a while with nothing timed.
void settle() {
    runLoop([](auto quit) { QTimer::singleShot(kSettleMs, quit); });
}

// One request the service answered, as the client sent it.
struct SentRequest {
    QString method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    double servedMs = 0; // since the log was cleared

    // The order of the batch: each step needs what the one before brought (a list's later
    // page its first page, a series its episode, a picture its record).
    int step() const {
        const QString path = url.path();
        if (path.startsWith(QLatin1String("/images/")))
            return 4;
        if (path.startsWith(QLatin1String("/cms/series/")))
            return 3;
        if (path.startsWith(QLatin1String("/cms/")))
            return QUrlQuery(QString::fromUtf8(body)).queryItemValue(QStringLiteral("start")) == "0"
                       ? 1
                       : 2;
        return 0;
    }
    static constexpr int lastStep = 4;
};

QString methodName(QHttpServerRequest::Method method) {
    return method == QHttpServerRequest::Method::Post ? QStringLiteral("POST")
                                                      : QStringLiteral("GET");
}

// Keeps every request the service answers from the moment it is cleared.
class RequestLog {
public:
    explicit RequestLog(DemoService& service) {
        service.server().afterRequest(
            [this](QHttpServerResponse&& response, const QHttpServerRequest& request) {
                SentRequest sent{methodName(request.method()),
                                 request.url(),
                                 {},
                                 request.body(),
                                 milliseconds(m_since)};
                // What the client chose; the transport adds the rest again.
                for (const auto& [name, value] : request.headers()) {
                    const QByteArray lower = name.toLower();
                    if (lower == "auth_token" || lower == "accept" || lower == "content-type")
                        sent.headers.append({name, value});
                }
                m_requests.push_back(std::move(sent));
                return std::move(response);
            });
    }

    void clear() {
        m_requests.clear();
        m_since.start();
    }
    const std::vector<SentRequest>& requests() const { return m_requests; }

private:
    std::vector<SentRequest> m_requests;
    QElapsedTimer m_since;
};

// Nothing of an earlier round is kept: configuration, content clients, pictures in memory and
// on disk.
void forgetEverything() {
    QVRSettingsManager::resetForTesting();
    QVRContentManager::resetForTesting();
    QVRLoginManager::resetForTesting();
    ImageLoader::sharedLoader().clearMemory();
    QDirIterator files(Paths::cacheDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        QFile::remove(files.next());
}

struct HomeRound {
    std::optional<double> filledMs;
    // What the service answered until then.
    std::vector<SentRequest> sent;

    // When the service answered the first and the last request of the step.
    std::pair<double, double> servedMs(int step) const {
        std::pair<double, double> span{-1, -1};
        for (const SentRequest& request : sent) {
            if (request.step() != step)
                continue;
            if (span.first < 0)
                span.first = request.servedMs;
            span.second = request.servedMs;
        }
        return span;
    }
};

// The shell started on the window; the time until the home screen is filled.
HomeRound homeRound(Window& window, QVRStoryboard& storyboard, RequestLog& log) {
    forgetEverything();
    HomeRound round;
    QElapsedTimer timer;
    std::unique_ptr<HomeFilled> watch;
    runLoop([&](auto quit) {
        log.clear();
        timer.start();
        watch = std::make_unique<HomeFilled>([&, quit] {
            round.filledMs = milliseconds(timer);
            round.sent = log.requests();
            quit();
        });
        window.setRootViewController(storyboard.instantiateInitialViewController());
    });
    // The splash's fade and the items' own fades end before anything else is timed.
    settle();
    return round;
}

// The home screen goes; the bare batch runs beside an empty window.
void clearWindow(Window& window) {
    window.setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
}

// The same requests through the bare client, each step once the one before has ended.
std::optional<double> bareRound(const std::vector<SentRequest>& batch) {
    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step <= SentRequest::lastStep && !failed; ++step) {
        int running = 0;
        runLoop([&](auto quit) {
            for (const SentRequest& sent : batch) {
                if (sent.step() != step)
                    continue;
                URLRequest request;
                request.method = sent.method;
                request.url = sent.url;
                request.headers = sent.headers;
                request.body = sent.body;
                ++running;
                auto ended = [&running, quit] {
                    if (--running == 0)
                        quit();
                };
                HTTPClient::enqueueRequest(
                    request, [ended](const HTTPResponse&, const QByteArray&) { ended(); },
                    [ended, &failed](const Error&) {
                        failed = true;
                        ended();
                    });
            }
            if (running == 0)
                quit();
        });
        failed = failed || running > 0;
    }
    return failed ? std::nullopt : std::optional<double>(milliseconds(timer));
}

// The carousel moving item by item as its animation moves it: each frame lays the items out and
// paints the window's part the carousel covers.
std::vector<double> carouselFrames(Window& window) {
    auto* carousel = window.findChild<CarouselView*>(QStringLiteral("carousel"));
    std::vector<double> times;
    if (!carousel)
        return times;
    const QRect area(carousel->mapTo(&window, QPoint()), carousel->size());
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    const double start = carousel->scrollOffset();
    for (int index = 1; index <= kCarouselFrames; ++index) {
        QElapsedTimer timer;
        timer.start();
        carousel->setScrollOffset(start + double(index) / kFramesPerItem);
        QPainter painter(&frame);
        window.render(&painter, area.topLeft(), QRegion(area));
        painter.end();
        times.push_back(milliseconds(timer));
    }
    return times;
}

// The home screen's slider over 2,000 episodes, its cells filled as the home screen fills them.
class ManyEpisodes : public CollectionViewDataSource {
public:
    ManyEpisodes()
        : m_picture(384, 216) {
        m_picture.fill(QColor(40, 90, 160));
    }
    int numberOfItemsInSection(CollectionView&, int) override { return kSliderItems; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& slider,
                                               const IndexPath& indexPath) override {
        auto* cell =
            slider.dequeueReusableCell<QVRSliderItem>(QVRSliderItem::identifier(), indexPath);
        if (!cell)
            return nullptr;
        cell->titleLabel()->setText(QStringLiteral("Series %1").arg(indexPath.row + 1));
        cell->subtitleLabel()->setText(QStringLiteral("Season 1 Episode %1/%2\nqvr1")
                                           .arg(indexPath.row + 1)
                                           .arg(kSliderItems));
        cell->imageView()->setImage(m_picture);
        return cell;
    }

private:
    QPixmap m_picture;
};

struct SliderCount {
    int widgets = 0;
    int cells = 0;
    int screenful = 0;
};

SliderCount sliderOverManyItems(Window& window) {
    auto* slider = window.findChild<CollectionView*>(QStringLiteral("contentSlider"));
    SliderCount count;
    if (!slider)
        return count;
    ManyEpisodes episodes;
    CollectionViewDataSource* home = slider->dataSource();
    slider->setDataSource(&episodes);
    const CollectionViewFlowLayout* layout = slider->collectionViewLayout();
    const double pitch = layout->itemSize().width() + layout->minimumLineSpacing();
    count.screenful = int(slider->width() / pitch) + 2;
    const double end = slider->contentSize().width();
    for (double x = 0; x < end; x += pitch / 5) {
        slider->setContentOffset({x, 0}, false);
        count.widgets = std::max(count.widgets, int(slider->findChildren<QWidget*>().size()));
        count.cells =
            std::max(count.cells, int(slider->findChildren<CollectionViewCell*>().size()));
    }
    slider->setDataSource(home);
    return count;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own directories stay untouched: settings, defaults and caches of this run only.
    QTemporaryDir userDirs;
    qputenv("XDG_CONFIG_HOME", userDirs.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", userDirs.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", userDirs.filePath(QStringLiteral("cache")).toUtf8());
    QApplication app(argc, argv);
    initResources();

    BuildSettings settings = BuildSettings::fromFile(BuildSettings::locate({}));
    DemoService service(settings, DemoService::Options());
    if (!service.listen()) {
        std::fprintf(stderr, "cannot start the demo service\n");
        return 1;
    }
    settings.serviceHost = service.baseURL();
    BuildSettings::setCurrent(settings);
    RequestLog log(service);
    // A later start: the splash comes first, then the home screen.
    UserDefaults::standardUserDefaults().setObject(
        true, QVRTermsConditionsViewController::acceptedTermsKey);

    QVRStoryboard storyboard;
    Window window;
    window.resize(1024, 768);
    window.show();
    std::printf("demo service %s, window %dx%d, %d rounds\n", qPrintable(service.baseURL()),
                window.width(), window.height(), kRounds);

    // One of each first, untimed: fonts, pictures drawn by the service, connections.
    const HomeRound first = homeRound(window, storyboard, log);
    if (!first.filledMs) {
        std::fprintf(stderr, "the home screen was not filled within %d s\n", kTimeoutMs / 1000);
        return 1;
    }
    const std::vector<SentRequest>& batch = first.sent;
    clearWindow(window);
    bareRound(batch);

    std::vector<double> homeTimes;
    std::vector<double> bareTimes;
    for (int round = 1; round <= kRounds; ++round) {
        const std::optional<double> bare = bareRound(batch);
        const HomeRound home = homeRound(window, storyboard, log);
        const std::optional<double> ours = home.filledMs;
        if (!ours || !bare) {
            std::fprintf(stderr, "round %d: %s\n", round,
                         ours ? "a request of the bare batch failed"
                              : "the home screen was not filled");
            return 1;
        }
        // Where the home screen's time goes: the shell before the configuration is answered,
        // the batch until its last series, the pictures, then decoding and drawing them.
        std::printf("round %d: home filled %.1f ms (configuration served at %.1f ms, last series "
                    "%.1f ms, last picture %.1f ms), bare batch %.1f ms\n",
                    round, *ours, home.servedMs(0).first, home.servedMs(3).second,
                    home.servedMs(SentRequest::lastStep).second, *bare);
        std::fflush(stdout);
        homeTimes.push_back(*ours);
        bareTimes.push_back(*bare);
        if (round < kRounds)
            clearWindow(window);
    }
    std::printf("requests of the batch: %zu (%zu pictures)\n", batch.size(),
                size_t(std::count_if(batch.begin(), batch.end(), [](const SentRequest& sent) {
                    return sent.step() == SentRequest::lastStep;
                })));
    std::printf("pictures in view: %lld\n", qlonglong(HomeFilled::picturesInView().size()));

    const std::vector<double> frames = carouselFrames(window);
    if (!frames.empty())
        std::printf(
            "carousel frame (%d frames, %d a item, 1024x768): median %.2f ms worst %.2f ms\n",
            kCarouselFrames, kFramesPerItem, median(frames),
            *std::max_element(frames.begin(), frames.end()));
    const SliderCount slider = sliderOverManyItems(window);
    std::printf("slider over %d items: widgets alive at most %d, cells at most %d (a screenful: "
                "%d cells)\n",
                kSliderItems, slider.widgets, slider.cells, slider.screenful);

    const double ours = median(homeTimes);
    const double bare = median(bareTimes);
    std::printf("median: home filled %.1f ms, bare batch %.1f ms\n", ours, bare);
    std::printf("home/bare ratio %.2f\n", ours / bare);
    window.setRootViewController(nullptr);
    return 0;
}
