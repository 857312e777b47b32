/*
 * Defines how season documents fill a record and fetches seasons by series or by identifier. Both
 * queries hand their request to QVRRecordQuery, which waits for the configuration gate before it
 * calls the content manager.
 */
#include "core/model/QVRSeason.h"

#include "core/model/QVRRecordDescriptors.h"

QString QVRSeason::entityName() {
    return QStringLiteral("QVRSeason");
}

std::shared_ptr<const ObjectMapping> QVRSeason::objectMapping() {
    static const std::shared_ptr<const ObjectMapping> mapping = [] {
        auto m = ObjectMapping::mappingForClass<QVRSeason>(entityName());
        // Two attributes differ clearly from their keys: "numberOfEpisodes" fills episodesInSeason
        // and "seasonTitle" fills seasonName.
        m->addAttributeMappingsFromArray({
            {"numberOfEpisodes", "episodesInSeason", &QVRSeason::setEpisodesInSeason},
            {"seasonDescription", "seasonDescription", &QVRSeason::setSeasonDescription},
            {"seasonID", "seasonID", &QVRSeason::setSeasonID},
            {"seasonImage", "seasonImageURL", &QVRSeason::setSeasonImageURL},
            {"seasonTitle", "seasonName", &QVRSeason::setSeasonName},
            {"seasonNumber", "seasonNumber", &QVRSeason::setSeasonNumber},
            {"seriesID", "seriesID", &QVRSeason::setSeriesID},
        });
        return m;
    }();
    return mapping;
}

QMap<QString, QString> QVRSeason::attributesDictionary() {
    return objectMapping()->attributesDictionary();
}

QList<ResponseDescriptor> QVRSeason::responseDescriptors() {
    // Covers both "season" and "season/:id" with the one mapping.
    return QVRRecordDescriptors::listAndItem(objectMapping(), QStringLiteral("season"));
}

void QVRSeason::seasonsForSeriesWithID(std::optional<qint64> seriesID, ListSuccess success,
                                       Failure failure) {
    // Asks for all seasons of the series. Series 7 is sent as the text "7", and a missing
    // identifier as null text.
    QVRRecordQuery::fetchList<QVRSeason>(&QVRContentManager::getSeasonsWithCount, 0,
                                         QVRSeasonFilterSeries,
                                         QVRRecordQuery::decimalText(seriesID), success, failure);
}

void QVRSeason::seasonWithID(std::optional<qint64> seasonID, ItemSuccess success, Failure failure) {
    // Delivers the first record of the reply, or nil when it holds no season.
    QVRRecordQuery::fetchItem<QVRSeason>(QVRContentTypeSeason, seasonID, success, failure);
}
