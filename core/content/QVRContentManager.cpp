/*
 * Fetches the catalogue and the programme guide as mapped records, through one client for each of
 * the two service addresses in the settings. The shared instance can be had only once the
 * configuration is loaded, and a reload replaces both clients. Series, season and episode lists
 * pass from getList to postToPath, which asks for page after page and gathers the records under a
 * request identifier until finish hands them over together. Single items, channels and the guide
 * take one request each. Arguments that are refused here reach no client and fail later, from the
 * event loop.
 */
#include "core/content/QVRContentManager.h"

#include "core/config/QVRSettingsManager.h"
#include "core/model/QVRChannel.h"
#include "core/model/QVREPG.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRSeason.h"
#include "core/model/QVRSeries.h"
#include "platform/foundation/MainThread.h"

#include "platform/net/HTTPClient.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

// One filter that a list accepts: the caller's code, the name sent to the service, and whether a
// value must go with it.
struct QVRContentManager::FilterRule {
    int code;
    const char* name;
    bool needsValue;
};

namespace {

const QString kCount = QStringLiteral("count");
const QString kStart = QStringLiteral("start");

// Held by a shared_ptr because postToPath takes weak pointers to the manager, which need a shared
// owner.
std::shared_ptr<QVRContentManager>& instance() {
    static std::shared_ptr<QVRContentManager> manager;
    return manager;
}

Error contentError(QVRContentErrorCode code, const QString& description) {
    return Error(QVRContentErrorDomain, code, {{NSLocalizedDescriptionKey, description}});
}

// Refusals reach the caller the way request failures do: later, from the event loop.
void failLater(const QVRContentManager::Failure& failure, const Error& error) {
    if (!failure)
        return;
    // Both are captured by copy, since the caller's references may be gone by the time the event
    // loop runs this.
    MainThread::post(nullptr, [failure, error] { failure(error); });
}

ObjectManager::Success deliver(const QVRContentManager::Success& success) {
    return [success](const MappingResult& result) {
        if (success)
            success(result.array);
    };
}

} // namespace

QVRContentManager::QVRContentManager() {
    makeClients();
}

QVRContentManager* QVRContentManager::sharedInstance() {
    // The clients need addresses from the document, so there is no manager before one is loaded,
    // and callers must expect null.
    if (!QVRSettingsManager::sharedInstance()->isConfigLoaded())
        return nullptr;
    std::shared_ptr<QVRContentManager>& manager = instance();
    if (!manager) {
        manager.reset(new QVRContentManager);
        // The constructor only makes the clients; without this call they would have no descriptors
        // for mapping the answers.
        manager->setup();
    }
    return manager.get();
}

bool QVRContentManager::hasInstance() {
    // Looks without creating and without regard to the configuration, unlike sharedInstance.
    return instance() != nullptr;
}

void QVRContentManager::resetForTesting() {
    // Requests still running find their weak pointer expired, and paged lists then call neither
    // block.
    instance().reset();
}

void QVRContentManager::failUnavailable(const Failure& failure) {
    failLater(failure, HTTPClient::badURLError(QUrl()));
}

QString QVRContentManager::uuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void QVRContentManager::makeClients() {
    const QVRSettingsManager* settings = QVRSettingsManager::sharedInstance();
    m_cmsDataManager = QVRObjectManager::managerWithBaseURL(QUrl(settings->serviceURL()));
    m_epgDataManager = QVRObjectManager::managerWithBaseURL(QUrl(settings->serviceEPGURL()));
}

void QVRContentManager::resetBaseURLs() {
    makeClients();
    // Descriptors are registered on a client, so new clients need them again. A list that is still
    // paging sends its next page through the new client.
    setup();
}

void QVRContentManager::setup() {
    m_cmsDataManager->addResponseDescriptorsFromArray(QVRChannel::responseDescriptors());
    m_cmsDataManager->addResponseDescriptorsFromArray(QVRSeries::responseDescriptors());
    m_cmsDataManager->addResponseDescriptorsFromArray(QVRSeason::responseDescriptors());
    m_cmsDataManager->addResponseDescriptorsFromArray(QVREpisode::responseDescriptors());
    m_epgDataManager->addResponseDescriptorsFromArray(QVREPG::responseDescriptors());
}

void QVRContentManager::getContentOfType(int type, qint64 identifier, Success success,
                                         Failure failure) {
    // Indexed by the content type, so the order must follow the enum's values and the range check
    // must come first. Index 1 with identifier 42 gives "season/42".
    static const char* const words[] = {"series", "season", "episode"};
    if (type < QVRContentTypeSeries || type > QVRContentTypeEpisode) {
        failLater(failure, contentError(QVRContentErrorInvalidArgument,
                                        QStringLiteral("Unknown content type %1.").arg(type)));
        return;
    }
    const QString path = QStringLiteral("%1/%2").arg(QLatin1String(words[type])).arg(identifier);
    m_cmsDataManager->getObjectsAtPath(path, {}, deliver(success), std::move(failure));
}

void QVRContentManager::getChannelsWithCount(quint32, Success success, Failure failure) {
    m_cmsDataManager->getObjectsAtPath(QStringLiteral("channel"), {}, deliver(success),
                                       std::move(failure));
}

void QVRContentManager::getSeriesWithCount(quint32 count, int filter, const QString& filterValue,
                                           Success success, Failure failure) {
    static const QList<FilterRule> rules = {{QVRSeriesFilterMostSeen, "most_seen", false},
                                            {QVRSeriesFilterMostRecent, "most_recent", false},
                                            {QVRSeriesFilterChannel, "channel", true}};
    getList(QStringLiteral("series"), count, rules, filter, filterValue, std::move(success),
            std::move(failure));
}

void QVRContentManager::getSeasonsWithCount(quint32 count, int filter, const QString& filterValue,
                                            Success success, Failure failure) {
    static const QList<FilterRule> rules = {{QVRSeasonFilterSeries, "series_id", true}};
    getList(QStringLiteral("season"), count, rules, filter, filterValue, std::move(success),
            std::move(failure));
}

void QVRContentManager::getEpisodesWithCount(quint32 count, int filter, const QString& filterValue,
                                             Success success, Failure failure) {
    static const QList<FilterRule> rules = {{QVREpisodeFilterMostSeen, "most_seen", false},
                                            {QVREpisodeFilterMostRecent, "most_recent", false},
                                            {QVREpisodeFilterChannel, "channel", true},
                                            {QVREpisodeFilterSeries, "series_id", true},
                                            {QVREpisodeFilterSeason, "season_id", true}};
    getList(QStringLiteral("episode"), count, rules, filter, filterValue, std::move(success),
            std::move(failure));
}

void QVRContentManager::getList(const QString& path, quint32 count, const QList<FilterRule>& rules,
                                int filter, const QString& filterValue, Success success,
                                Failure failure) {
    QVariantMap parameters{{kCount, qint64(count)}};
    // A code without a rule adds no filter, so the unfiltered list is requested. With the code for
    // "channel" and the value "7", the parameters gain filter "channel" and filter_value "7".
    for (const FilterRule& rule : rules) {
        if (rule.code != filter)
            continue;
        parameters.insert(QStringLiteral("filter"), QString::fromLatin1(rule.name));
        // A value passed with such a filter is ignored.
        if (!rule.needsValue)
            break;
        // Only a null string is refused; an empty one is sent as it is.
        if (filterValue.isNull()) {
            failLater(failure, contentError(QVRContentErrorMissingValue,
                                            QStringLiteral("The filter \"%1\" needs a value.")
                                                .arg(QLatin1String(rule.name))));
            return;
        }
        parameters.insert(QStringLiteral("filter_value"), filterValue);
        break;
    }
    // A fresh identifier for each call keeps the pages of lists that run at the same time apart.
    postToPath(path, parameters, std::move(success), std::move(failure), uuid());
}

// Asks for one page and, from its answer, calls itself for the next. On entry "count" is what is
// still wanted and "start" is the previous page's offset. If pageSize were 50, a count of 120
// would ask for 50, 50 and 20 records at 0, 50 and 100, with remainders 70, 20 and -1.
void QVRContentManager::postToPath(const QString& path, QVariantMap parameters, Success success,
                                   Failure failure, const QString& requestId) {
    // This page's count and what remains after it: 0 means no limit, -1 marks the last page.
    const qint64 wanted = parameters.value(kCount).toLongLong();
    qint64 remainder = 0;
    if (wanted == 0) {
        parameters.insert(kCount, qint64(pageSize));
    } else if (wanted <= pageSize) {
        remainder = -1;
    } else {
        parameters.insert(kCount, qint64(pageSize));
        remainder = wanted - pageSize;
    }
    // A "start" that is present means a page was already asked for, so the first call must leave
    // it out.
    const qint64 start =
        parameters.contains(kStart) ? parameters.value(kStart).toLongLong() + pageSize : 0;
    parameters.insert(kStart, start);
    // Stops a service that keeps answering with full pages. If the limits were 3 pages of 50,
    // offsets 0, 50 and 100 would go out and 150 would be refused. The records gathered so far are
    // dropped, and the caller gets only the error.
    if (start >= qint64(maximumPages) * pageSize) {
        m_requestResponses.remove(requestId);
        failLater(failure,
                  contentError(QVRContentErrorTooManyPages,
                               QStringLiteral("The list \"%1\" did not end after %2 pages.")
                                   .arg(path)
                                   .arg(maximumPages)));
        return;
    }

    // A weak pointer lets the manager go while a request is pending; the answer is then dropped.
    const std::weak_ptr<QVRContentManager> weakSelf = weak_from_this();
    m_cmsDataManager->postObjectsAtPath(
        path, parameters,
        [weakSelf, path, parameters, remainder, success, failure,
         requestId](const MappingResult& result) mutable {
            const std::shared_ptr<QVRContentManager> self = weakSelf.lock();
            if (!self)
                return;
            // The next page is requested only after this one is stored, so the records stay in
            // page order. The first page creates the entry.
            self->m_requestResponses[requestId].append(result.array);
            // What remains becomes the next call's count; 0 stays 0 and keeps the list unlimited.
            parameters.insert(kCount, remainder);
            // Only a full page can have a successor, so a short one ends the list even when more
            // was wanted. An unlimited list whose length is an exact multiple of pageSize costs
            // one more, empty page.
            if (remainder >= 0 && result.array.size() > pageSize - 1) {
                self->postToPath(path, parameters, success, failure, requestId);
                return;
            }
            self->finish(requestId, success);
        },
        [weakSelf, failure, requestId](const Error& error) {
            const std::shared_ptr<QVRContentManager> self = weakSelf.lock();
            if (!self)
                return;
            // Pages that arrived before the failure are discarded: the caller gets the whole list
            // or an error, not a part.
            self->m_requestResponses.remove(requestId);
            if (failure)
                failure(error);
        });
}

void QVRContentManager::finish(const QString& requestId, const Success& success) {
    // Taking the records removes the entry before the block runs, so nothing is left behind under
    // this identifier.
    const Records gathered = m_requestResponses.take(requestId);
    if (success)
        success(gathered);
}

void QVRContentManager::getEPGForChannels(const QStringList& channels, double startTime,
                                          quint32 duration, Success success, Failure failure) {
    // Whole seconds in 64 bits; beyond about 2^62 seconds there is no sensible time left.
    if (!std::isfinite(startTime) || std::fabs(startTime) > 4.6e18) {
        failLater(failure, contentError(QVRContentErrorInvalidArgument,
                                        QStringLiteral("The guide start time is not a time.")));
        return;
    }
    // A null identifier is refused, but an empty list is allowed and sends no "channels"
    // parameter.
    if (std::any_of(channels.cbegin(), channels.cend(),
                    [](const QString& c) { return c.isNull(); })) {
        failLater(failure, contentError(QVRContentErrorMissingValue,
                                        QStringLiteral("The guide needs a channel identifier.")));
        return;
    }
    // The range check above must come first, because converting a double that qint64 cannot hold
    // is undefined. The fraction is cut towards zero, so 1000.9 gives "1000".
    const QString path = QString::number(qint64(std::trunc(startTime)));
    QVariantMap parameters{{QStringLiteral("duration"), qint64(duration)}};
    // Identifiers travel as one text: "a" and "b" become "a,b".
    if (!channels.isEmpty())
        parameters.insert(QStringLiteral("channels"), channels.join(u','));
    m_epgDataManager->getObjectsAtPath(path, parameters, deliver(success), std::move(failure));
}
