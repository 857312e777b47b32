// Figures of the catalogue client: how fast a large episode list becomes records, next to
// reading the same JSON alone, the mapping's peak memory beside the document's size, and how long
// fetching a whole series list from the demo service takes over loopback.

#include "bench/PeakMemory.h"
#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRSeries.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/net/ObjectManager.h"
#include "tools/demo-service/Catalogue.h"
#include "tools/demo-service/CatalogueRoutes.h"
#include "tools/demo-service/DemoService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEpisodes = 10000;
constexpr int kSeries = 2000;
constexpr int kRuns = 7;

// The median of several runs, in seconds.
double medianSeconds(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

QByteArray episodeDocument(const Catalogue& catalogue) {
    QJsonArray episodes;
    for (int i = 0; i < kEpisodes; ++i)
        episodes.append(catalogue.episodeJSON(i, QStringLiteral("http://127.0.0.1:8642")));
    return QJsonDocument(episodes).toJson(QJsonDocument::Compact);
}

bool waitUntil(const bool& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Mapping against reading.
    const Catalogue catalogue(kSeries);
    const QByteArray document = episodeDocument(catalogue);
    const QList<ResponseDescriptor> descriptors = QVREpisode::responseDescriptors();
    HTTPResponse response;
    response.statusCode = 200;

    qsizetype mapped = 0;
    const double parse = medianSeconds([&] {
        const QJsonDocument parsed = QJsonDocument::fromJson(document);
        mapped = parsed.array().size();
    });
    const double map = medianSeconds([&] {
        Error error;
        const MappingResult result =
            ObjectManager::mapResponse(descriptors, QStringLiteral("POST"),
                                       QStringLiteral("episode"), response, document, &error);
        mapped = error ? -1 : result.array.size();
    });
    if (mapped != kEpisodes) {
        std::fprintf(stderr, "mapping gave %lld records, not %d\n", qlonglong(mapped), kEpisodes);
        return 1;
    }
    // The records the mapping makes are held while the peak is taken.
    const qint64 peak = PeakMemory::during([&] {
        Error error;
        return ObjectManager::mapResponse(descriptors, QStringLiteral("POST"),
                                          QStringLiteral("episode"), response, document, &error);
    });
    std::printf("episode document: %d records, %.1f MB\n", kEpisodes, document.size() / 1e6);
    std::printf("QJsonDocument::fromJson alone: %.1f ms\n", parse * 1e3);
    std::printf("mapping into records (reading included): %.1f ms\n", map * 1e3);
    std::printf("records per second: %.0f\n", kEpisodes / map);
    if (peak >= 0)
        std::printf("peak memory of mapping: %.1f MB, %.2f times the document (aim 3 at most)\n",
                    peak / 1e6, double(peak) / double(document.size()));
    else
        std::printf("peak memory of mapping: not measurable here\n");

    // A whole series list from the demo service, page by page.
    BuildSettings settings;
    settings.catalogueClientToken =
        QStringLiteral("YmVuY2htYXJrIGNsaWVudCB0b2tlbiBmb3IgdGhlIGRlbW8gc2VydmljZQ==");
    DemoService::Options options;
    options.catalogueSize = kSeries;
    DemoService service(settings, options);
    if (!service.listen()) {
        std::fprintf(stderr, "the demo service cannot listen\n");
        return 1;
    }
    settings.serviceHost = service.baseURL();
    BuildSettings::setCurrent(settings);

    bool loaded = false;
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { loaded = true; }, nullptr);
    if (!waitUntil(loaded, 10000)) {
        std::fprintf(stderr, "the configuration did not load\n");
        return 1;
    }
    const int before = CatalogueRoutes::requestsServed();
    qsizetype fetched = -1;
    bool done = false;
    QElapsedTimer wall;
    wall.start();
    QVRSeries::allSeriesOnSuccess(
        [&](const QList<std::shared_ptr<QVRSeries>>& series) {
            fetched = series.size();
            done = true;
        },
        [&](const Error&) { done = true; });
    if (!waitUntil(done, 120000) || fetched != kSeries) {
        std::fprintf(stderr, "the series list failed (%lld series)\n", qlonglong(fetched));
        return 1;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::printf("all series of a %d-series catalogue: %d requests sent, %.1f ms wall time\n",
                kSeries, CatalogueRoutes::requestsServed() - before, seconds * 1e3);
    std::printf("mapping/parse ratio %.2f\n", map / parse);
    return 0;
}
