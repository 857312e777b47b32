/*
 * Defines how episode documents fill a record and which requests the episode queries make. The
 * list queries differ only in the count, filter and filter value they pass to
 * QVRRecordQuery::fetchList, which waits for the configuration gate and then calls
 * getEpisodesWithCount. The query for one episode goes through fetchItem instead and delivers the
 * first record of the reply. Replies of both kinds are described with the same mapping.
 */
#include "core/model/QVREpisode.h"

#include "core/model/QVRRecordDescriptors.h"

#include "platform/foundation/Describe.h"

QString QVREpisode::entityName() {
    return QStringLiteral("QVREpisode");
}

std::shared_ptr<const ObjectMapping> QVREpisode::objectMapping() {
    // The shared mapping is created on first use and handed out as const, so callers cannot alter
    // the rows for one another.
    static const std::shared_ptr<const ObjectMapping> mapping = [] {
        auto m = ObjectMapping::mappingForClass<QVREpisode>(entityName());
        // Several attributes are named differently from their keys: "episodeTitle" fills
        // episodeName, "videoAspectRate" fills videoAspectRatio and "videoStreamLink" fills
        // videoStreamURL. A key must keep the service's spelling even where the attribute's name
        // reads better. There is no row for mostRecentIndex or mostSeenIndex, so mapping a
        // document does not set them.
        m->addAttributeMappingsFromArray({
            {"episodeDescription", "episodeDescription", &QVREpisode::setEpisodeDescription},
            {"episodeID", "episodeID", &QVREpisode::setEpisodeID},
            {"seriesID", "seriesID", &QVREpisode::setSeriesID},
            {"episodeImagePoster", "episodeImagePosterURL", &QVREpisode::setEpisodeImagePosterURL},
            {"episodeImagePromo", "episodeImagePromoURL", &QVREpisode::setEpisodeImagePromoURL},
            {"episodeTitle", "episodeName", &QVREpisode::setEpisodeName},
            {"episodeNumber", "episodeNumber", &QVREpisode::setEpisodeNumber},
            {"seasonNumber", "seasonNumber", &QVREpisode::setSeasonNumber},
            {"numberOfEpisodesInSeason", "numberOfEpisodesInSeason",
             &QVREpisode::setNumberOfEpisodesInSeason},
            {"episodeShortDescription", "episodeShortDescription",
             &QVREpisode::setEpisodeShortDescription},
            {"episodeShortTitle", "episodeShortName", &QVREpisode::setEpisodeShortName},
            {"externalReferenceID", "externalReferenceID", &QVREpisode::setExternalReferenceID},
            {"channelID", "channelID", &QVREpisode::setChannelID},
            {"geoBlocking", "geoBlocking", &QVREpisode::setGeoBlocking},
            {"hasSubtitles", "hasSubtitles", &QVREpisode::setHasSubtitles},
            {"lastBroadcast", "lastBroadcast", &QVREpisode::setLastBroadcast},
            {"parentalRating", "parentalRating", &QVREpisode::setParentalRating},
            {"publishStart", "publishStart", &QVREpisode::setPublishStart},
            {"publishStop", "publishStop", &QVREpisode::setPublishStop},
            {"seasonID", "seasonID", &QVREpisode::setSeasonID},
            {"spokenLanguage", "spokenLanguage", &QVREpisode::setSpokenLanguage},
            {"subtitlesLanguage", "subtitlesLanguage", &QVREpisode::setSubtitlesLanguage},
            {"videoAspectRate", "videoAspectRatio", &QVREpisode::setVideoAspectRatio},
            {"videoDuration", "videoDuration", &QVREpisode::setVideoDuration},
            {"videoStreamLinkPremium", "videoStreamPremiumURL",
             &QVREpisode::setVideoStreamPremiumURL},
            {"videoStreamLink", "videoStreamURL", &QVREpisode::setVideoStreamURL},
        });
        return m;
    }();
    return mapping;
}

QMap<QString, QString> QVREpisode::attributesDictionary() {
    return objectMapping()->attributesDictionary();
}

QList<ResponseDescriptor> QVREpisode::responseDescriptors() {
    // Gives two descriptors, for "episode" and "episode/:id", so a list and a single record are
    // read with the same rows.
    return QVRRecordDescriptors::listAndItem(objectMapping(), QStringLiteral("episode"));
}

void QVREpisode::episodesForSeasonWithID(std::optional<qint64> seasonID, ListSuccess success,
                                         Failure failure) {
    // The count of 0 asks for the whole season. The identifier travels as text: season 42 becomes
    // "42", and a missing identifier becomes null text, not "0".
    QVRRecordQuery::fetchList<QVREpisode>(&QVRContentManager::getEpisodesWithCount, 0,
                                          QVREpisodeFilterSeason,
                                          QVRRecordQuery::decimalText(seasonID), success, failure);
}

void QVREpisode::mostSeenEpisodesWithLimit(quint32 limit, ListSuccess success, Failure failure) {
    // The filter alone selects the ranking, so its value stays null. The limit is passed on as the
    // count.
    QVRRecordQuery::fetchList<QVREpisode>(&QVRContentManager::getEpisodesWithCount, limit,
                                          QVREpisodeFilterMostSeen, QString(), success, failure);
}

void QVREpisode::mostRecentEpisodesWithLimit(quint32 limit, ListSuccess success, Failure failure) {
    // Same request as for the most seen episodes, with only the filter changed.
    QVRRecordQuery::fetchList<QVREpisode>(&QVRContentManager::getEpisodesWithCount, limit,
                                          QVREpisodeFilterMostRecent, QString(), success, failure);
}

void QVREpisode::episodeWithID(std::optional<qint64> episodeID, ItemSuccess success,
                               Failure failure) {
    // A missing identifier is sent as 0 here, unlike in the season query above, where it stays
    // null.
    QVRRecordQuery::fetchItem<QVREpisode>(QVRContentTypeEpisode, episodeID, success, failure);
}

QString QVREpisode::identifier() const {
    // All four values go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a value that itself contained "%2" would be filled in by the next call.
    return QStringLiteral("EpisodeID:%1 SeasonID:%2 SeriesID:%3 ChannelID:%4")
        .arg(describe(m_episodeID), describe(m_seasonID), describe(m_seriesID),
             describe(m_channelID));
}
