/*
 * Reads the programme guide for two questions: what a channel shows around now, and when an
 * episode is shown next. Both queries wait for the configuration gate, take the window length from
 * the settings and ask the content manager for that stretch of the guide. The reply is then
 * filtered against the clock and sorted on the client, so callers get entries that still matter at
 * the moment of delivery.
 */
#include "core/model/QVREPG.h"

#include "core/model/QVRRecordDescriptors.h"

#include "platform/foundation/Clock.h"

#include <algorithm>
#include <limits>

namespace {

using Entries = QList<std::shared_ptr<QVREPG>>;

// Entries without a start come first, as nil sorts before any date.
void sortByStartTime(Entries& entries) {
    // Milliseconds since the epoch compare correctly even when two dates carry different time
    // zones. Starts of 3000, none and 1000 come out as none, 1000, 3000.
    auto key = [](const std::shared_ptr<QVREPG>& entry) {
        return entry->startTime().isValid() ? entry->startTime().toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::min();
    };
    // The stable sort keeps entries with equal starts in the order in which they arrived.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
}

} // namespace

QString QVREPG::entityName() {
    return QStringLiteral("QVREPG");
}

std::shared_ptr<const ObjectMapping> QVREPG::objectMapping() {
    static const std::shared_ptr<const ObjectMapping> mapping = [] {
        auto m = ObjectMapping::mappingForClass<QVREPG>(entityName());
        // The source of a title is easy to mix up: "series.title" fills episodeTitle, while
        // "program.title" fills programTitle.
        m->addAttributeMappingsFromArray({
            {"channel.id", "channelID", &QVREPG::setChannelID},
            {"episode.pictureUrl", "episodeImageURL", &QVREPG::setEpisodeImageURL},
            {"series.title", "episodeTitle", &QVREPG::setEpisodeTitle},
            {"episode.id", "episodeID", &QVREPG::setEpisodeID},
            {"rerun", "rerun", &QVREPG::setRerun},
            {"startTime", "startTime", &QVREPG::setStartTime},
            {"stopTime", "stopTime", &QVREPG::setStopTime},
            {"program.title", "programTitle", &QVREPG::setProgramTitle},
            {"program.pictureUrl", "programImageUrl", &QVREPG::setProgramImageUrl},
            {"channel.logoUrl", "channelLogoURL", &QVREPG::setChannelLogoURL},
        });
        // Of the record mappings for channels, guide entries, episodes and seasons, only this one
        // turns the setting on.
        m->setAssignsDefaultValueForMissingAttributes(true);
        return m;
    }();
    return mapping;
}

QMap<QString, QString> QVREPG::attributesDictionary() {
    return objectMapping()->attributesDictionary();
}

QList<ResponseDescriptor> QVREPG::responseDescriptors() {
    // No path pattern: the guide's paths are start times.
    return {QVRRecordDescriptors::atPath(objectMapping(), QString())};
}

void QVREPG::currentEPGforChannelWithID(const QString& channelID, ListSuccess success,
                                        Failure failure) {
    QVRRecordQuery::afterGate(
        [channelID, success, failure](QVRContentManager& manager) {
            // Read inside the gated block, so the length comes from the settings as they stand
            // after validation.
            const quint32 interval = QVRSettingsManager::sharedInstance()->epgRefreshInterval();
            // Half the window lies before now. An interval of 7200 starts the window 3600 before
            // now and ends it 3600 after; an odd interval loses its remainder, as 7 >> 1 is 3.
            const double start = Clock::now() - double(interval >> 1);
            manager.getEPGForChannels(
                {channelID}, start, interval,
                QVRRecordQuery::deliverAll<QVREPG>([success](Entries entries) {
                    if (!success)
                        return;
                    // The clock is read again when the reply arrives, so a programme that ended
                    // while the request was running is dropped too.
                    const QDateTime now = Clock::currentDateTime();
                    // A stop time equal to now counts as ended, and an entry without a stop time
                    // is removed. At 20:15 an entry from 19:00 to 20:15 goes, while one from 20:00
                    // to 21:00 stays.
                    entries.removeIf([&](const std::shared_ptr<QVREPG>& entry) {
                        return !entry->stopTime().isValid() || entry->stopTime() <= now;
                    });
                    sortByStartTime(entries);
                    success(entries);
                }),
                failure);
        },
        failure);
}

void QVREPG::nextEPGForEpisodeWithID(const QString& episodeID, ItemSuccess success,
                                     Failure failure) {
    QVRRecordQuery::afterGate(
        [episodeID, success, failure](QVRContentManager& manager) {
            const quint32 interval = QVRSettingsManager::sharedInstance()->epgRefreshInterval();
            // No channel is named and the window begins at now instead of half an interval
            // earlier; the episode is picked out of the reply below.
            manager.getEPGForChannels(
                {}, Clock::now(), interval,
                QVRRecordQuery::deliverAll<QVREPG>([episodeID, success](Entries entries) {
                    if (!success)
                        return;
                    const QDateTime now = Clock::currentDateTime();
                    // The null test comes first because Qt treats null and empty text as equal, so
                    // an entry without an identifier would otherwise match an empty search text. A
                    // start equal to now is kept, and a missing start is removed.
                    entries.removeIf([&](const std::shared_ptr<QVREPG>& entry) {
                        return entry->episodeID().isNull() || entry->episodeID() != episodeID ||
                               !entry->startTime().isValid() || entry->startTime() < now;
                    });
                    sortByStartTime(entries);
                    // After the sort the first entry is the earliest showing. When nothing is
                    // left, success still runs, with nil.
                    success(entries.isEmpty() ? nullptr : entries.constFirst());
                }),
                failure);
        },
        failure);
}
