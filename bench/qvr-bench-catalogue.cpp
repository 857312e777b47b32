// Figures of the catalogue client: how fast a large episode list becomes records, next to
// reading the same JSON alone (QJsonDocument, and a bare simdjson On-Demand walk that unescapes
// every string and reads every number), the mapping's peak memory, and how long fetching a whole
// series list from the demo service takes over loopback.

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

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The number of records written to the episode document, and the exact number that mapping has to
// give back.
constexpr int kEpisodes = 10000;
constexpr int kSeries = 2000;
constexpr int kRuns = 7;

// The median of several runs, in seconds. What a run returns is released after its time is taken.
template <typename Work> double medianSeconds(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        [[maybe_unused]] const auto kept = work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    // With seven runs this is index 3, with three times on either side. An even number of runs
    // would give the upper of the two middle times, not their mean.
    return times.at(times.size() / 2);
}

namespace ondemand = simdjson::ondemand;

// Every value of the document, each string unescaped and each number read; false on an error.
bool walk(ondemand::value value, size_t& sink) {
    // On-Demand parses while it is being walked, so an error can turn up at any step. get()
    // returns an error code that is zero on success, so a true condition here means failure.
    ondemand::json_type type;
    if (value.type().get(type))
        return false;
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array array;
        if (value.get_array().get(array))
            return false;
        // Advancing can fail too, so each element is a result to be checked before the walk goes
        // into it.
        for (auto element : array) {
            ondemand::value inner;
            if (element.get(inner) || !walk(inner, sink))
                return false;
        }
        return true;
    }
    case ondemand::json_type::object: {
        ondemand::object object;
        if (value.get_object().get(object))
            return false;
        for (auto field : object) {
            std::string_view key;
            ondemand::value inner;
            // The order matters: the parser only moves forward, so the key has to be read before
            // its value. The short-circuit also stops the walk from entering a value that could
            // not be fetched.
            if (field.unescaped_key().get(key) || field.value().get(inner) || !walk(inner, sink))
                return false;
            sink += key.size();
        }
        return true;
    }
    case ondemand::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text))
            return false;
        // The lengths are summed only so that the reading has a visible result and cannot be
        // optimised away.
        sink += text.size();
        return true;
    }
    case ondemand::json_type::number: {
        ondemand::number number;
        if (value.get_number().get(number))
            return false;
        sink += number.is_double();
        return true;
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        if (value.get_bool().get(flag))
            return false;
        sink += flag;
        return true;
    }
    case ondemand::json_type::null:
        // A token that starts like null but is spelt differently gives an error here, which fails
        // the walk.
        return value.is_null().error() == simdjson::SUCCESS;
    }
    return false;
}

// The bare walk of bytes held in a QByteArray: padded first, as simdjson needs.
qsizetype walkDocument(ondemand::parser& parser, const QByteArray& bytes) {
    // The copy is made inside the measured call, so its cost is part of the walk's figure. It has
    // to outlive the document, which reads from it.
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    ondemand::document document;
    ondemand::value root;
    size_t sink = 0;
    // The last condition rejects trailing content: once the whole input has been consumed,
    // current_location() reports OUT_OF_BOUNDS. A failure gives -1, which no sum of lengths can
    // be.
    if (parser.iterate(padded).get(document) || document.get_value().get(root) ||
        !walk(root, sink) || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return -1;
    return qsizetype(sink);
}

QByteArray episodeDocument(const Catalogue& catalogue) {
    QJsonArray episodes;
    for (int i = 0; i < kEpisodes; ++i)
        episodes.append(catalogue.episodeJSON(i, QStringLiteral("http://127.0.0.1:8642")));
    return QJsonDocument(episodes).toJson(QJsonDocument::Compact);
}

// The flag is taken by reference because callbacks set it while events are processed; a copy would
// never change. Returning the flag itself means that a completion in the very last pass still
// counts as success.
bool waitUntil(const bool& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done;
}

} // namespace

int main(int argc, char* argv[]) {
    // Has to come before the QGuiApplication, which picks its platform plugin when it is
    // constructed. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Mapping against reading.
    const Catalogue catalogue(kSeries);
    const QByteArray document = episodeDocument(catalogue);
    const QList<ResponseDescriptor> descriptors = QVREpisode::responseDescriptors();
    // A response made by hand lets the mapping run on the document without any network.
    HTTPResponse response;
    response.statusCode = 200;

    qsizetype mapped = 0;
    // Returning the result leaves the records with the caller, so the memory measurement counts
    // them and the timed runs free them off the clock.
    const auto mapDocument = [&] {
        Error error;
        MappingResult result =
            ObjectManager::mapResponse(descriptors, QStringLiteral("POST"),
                                       QStringLiteral("episode"), response, document, &error);
        mapped = error ? -1 : result.array.size();
        return result;
    };
    // Runs ahead of the timed passes, so any one-time setup in the mapping falls here and not in
    // their figures.
    const qint64 mappingPeak = PeakMemory::during(mapDocument);
    const double parse = medianSeconds([&] { return QJsonDocument::fromJson(document); });
    // Shared by all the runs, so its internal buffers are allocated once and then reused.
    ondemand::parser parser;
    qsizetype walked = 0;
    const double bareWalk = medianSeconds([&] { return walked = walkDocument(parser, document); });
    const double map = medianSeconds(mapDocument);
    // Both counts come from the last run. Checking them before anything is printed keeps a failed
    // mapping or walk from showing up as a fast one.
    if (mapped != kEpisodes || walked < 0) {
        std::fprintf(stderr, "mapping gave %lld records, not %d (walk %lld)\n", qlonglong(mapped),
                     kEpisodes, qlonglong(walked));
        return 1;
    }
    std::printf("episode document: %d records, %.1f MB\n", kEpisodes, document.size() / 1e6);
    std::printf("QJsonDocument::fromJson alone: %.1f ms\n", parse * 1e3);
    std::printf("simdjson On-Demand walk alone (%s kernel): %.1f ms\n",
                std::string(simdjson::get_active_implementation()->name()).c_str(), bareWalk * 1e3);
    std::printf("mapping into records (reading included): %.1f ms\n", map * 1e3);
    std::printf("records per second: %.0f\n", kEpisodes / map);
    std::printf("mapping peak memory: %.1f MB for a %.1f MB document\n", mappingPeak / 1e6,
                document.size() / 1e6);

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
    // The address is read after listen() has succeeded, and the settings are made current before
    // the first request, so the client goes to this service.
    settings.serviceHost = service.baseURL();
    BuildSettings::setCurrent(settings);

    bool loaded = false;
    // No failure block is given, so a failed load shows only as the ten-second wait running out.
    QVRSettingsManager::validateSettingsWithSuccessBlock([&] { loaded = true; }, nullptr);
    if (!waitUntil(loaded, 10000)) {
        std::fprintf(stderr, "the configuration did not load\n");
        return 1;
    }
    // Taken after the configuration has loaded, so the difference printed below covers the
    // requests of the series list alone.
    const int before = CatalogueRoutes::requestsServed();
    qsizetype fetched = -1;
    bool done = false;
    QElapsedTimer wall;
    wall.start();
    // The callbacks write to locals by reference, so main has to stay in this scope while they may
    // run. Both set done, which ends the wait early on an error; fetched then keeps its -1 and
    // fails the check below.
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
    // Above 1 the mapping is the slower: 60 ms against a 40 ms parse prints 1.50.
    std::printf("mapping/parse ratio %.2f\n", map / parse);
    std::printf("mapping/walk ratio %.2f\n", map / bareWalk);
    return 0;
}
