/*
 * Maps service answers onto series records and turns catalogue queries into QVRRecordQuery calls.
 * One shared mapping, built on first use, supplies both the attribute dictionary and the response
 * descriptors. The list queries share one content manager method and differ in filter, limit and
 * channel argument, while the single lookup goes by content type and ID. The listing letter is
 * worked out from the title when first asked for.
 */
#include "core/model/QVRSeries.h"

#include "core/model/QVRRecordDescriptors.h"

QString QVRSeries::entityName() {
    return QStringLiteral("QVRSeries");
}

// The static local is built once, on the first call, and C++ makes that initialisation
// thread-safe. Callers share the same object through a pointer to const, so the mapping can't be
// altered after it is returned.
std::shared_ptr<const ObjectMapping> QVRSeries::objectMapping() {
    static const std::shared_ptr<const ObjectMapping> mapping = [] {
        auto m = ObjectMapping::mappingForClass<QVRSeries>(entityName());
        // Each row gives the service's key, the property name and the setter that receives the
        // value. The key and the property differ for the two pictures: "seriesImage" fills
        // seriesImageURL and "seriesLogo" fills seriesLogoURL.
        m->addAttributeMappingsFromArray({
            {"channelID", "channelID", &QVRSeries::setChannelID},
            {"externalReferenceID", "externalReferenceID", &QVRSeries::setExternalReferenceID},
            {"numberOfSeasons", "numberOfSeasons", &QVRSeries::setNumberOfSeasons},
            {"seriesDescription", "seriesDescription", &QVRSeries::setSeriesDescription},
            {"seriesID", "seriesID", &QVRSeries::setSeriesID},
            {"seriesImage", "seriesImageURL", &QVRSeries::setSeriesImageURL},
            {"seriesLogo", "seriesLogoURL", &QVRSeries::setSeriesLogoURL},
            {"seriesShortDescription", "seriesShortDescription",
             &QVRSeries::setSeriesShortDescription},
            {"seriesShortTitle", "seriesShortTitle", &QVRSeries::setSeriesShortTitle},
            {"seriesTitle", "seriesTitle", &QVRSeries::setSeriesTitle},
        });
        return m;
    }();
    return mapping;
}

QMap<QString, QString> QVRSeries::attributesDictionary() {
    return objectMapping()->attributesDictionary();
}

QList<ResponseDescriptor> QVRSeries::responseDescriptors() {
    return QVRRecordDescriptors::listAndItem(objectMapping(), QStringLiteral("series"));
}

void QVRSeries::allSeriesOnSuccess(ListSuccess success, Failure failure) {
    QVRRecordQuery::fetchList<QVRSeries>(&QVRContentManager::getSeriesWithCount, 0,
                                         QVRSeriesFilterNone, QString(), success, failure);
}

void QVRSeries::seriesForChannel(const QString& channelID, ListSuccess success, Failure failure) {
    // The channel ID travels as the filter's argument; the other list queries have none and pass a
    // null string there.
    QVRRecordQuery::fetchList<QVRSeries>(&QVRContentManager::getSeriesWithCount, 0,
                                         QVRSeriesFilterChannel, channelID, success, failure);
}

void QVRSeries::mostSeenSeriesWithLimit(quint32 limit, ListSuccess success, Failure failure) {
    QVRRecordQuery::fetchList<QVRSeries>(&QVRContentManager::getSeriesWithCount, limit,
                                         QVRSeriesFilterMostSeen, QString(), success, failure);
}

void QVRSeries::mostRecentSeriesWithLimit(quint32 limit, ListSuccess success, Failure failure) {
    QVRRecordQuery::fetchList<QVRSeries>(&QVRContentManager::getSeriesWithCount, limit,
                                         QVRSeriesFilterMostRecent, QString(), success, failure);
}

void QVRSeries::seriesWithID(std::optional<qint64> seriesID, ItemSuccess success, Failure failure) {
    // An absent ID is passed on unchanged, so what happens to it is decided in fetchItem.
    QVRRecordQuery::fetchItem<QVRSeries>(QVRContentTypeSeries, seriesID, success, failure);
}

QString QVRSeries::firstLetter() const {
    // The test is for null, not empty, so an empty but non-null letter given to setFirstLetter
    // counts as set and is returned.
    if (!m_firstLetter.isNull())
        return m_firstLetter;
    // Returns before at(0), which needs at least one character, and stores nothing, so a title set
    // later is still picked up.
    if (m_seriesTitle.isEmpty())
        return {};
    // One code point: a character outside the basic plane keeps both of its halves.
    const bool pair = m_seriesTitle.size() > 1 && m_seriesTitle.at(0).isHighSurrogate() &&
                      m_seriesTitle.at(1).isLowSurrogate();
    const QString first = m_seriesTitle.left(pair ? 2 : 1);
    // For a surrogate pair this is the high half, 0xD800 or above, so it can't fall in the digit
    // range and the whole pair is kept. "24 Hours" gives "#", while "alpha" gives "a".
    const QChar c = first.at(0);
    m_firstLetter = c >= u'1' && c <= u'9' ? QStringLiteral("#") : first;
    return m_firstLetter;
}
