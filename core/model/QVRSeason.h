/*
 * Holds one season's values behind getters and setters, together with the static calls that
 * describe how the record is mapped and that fetch it. Results come back through the success and
 * failure callbacks rather than as return values. A new record starts with no numbers and null
 * texts, and it keeps whatever the setters last stored.
 */
#pragma once

#include "core/model/QVRRecordQuery.h"
#include "platform/net/MappedObject.h"
#include "platform/net/ObjectMapping.h"
#include "platform/net/ResponseDescriptor.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// One season of a series.
class QVRSeason : public MappedObject {
public:
    using ListSuccess = QVRRecordQuery::ListSuccess<QVRSeason>;
    using ItemSuccess = QVRRecordQuery::ItemSuccess<QVRSeason>;
    using Failure = QVRRecordQuery::Failure;

    // These four statics describe the type rather than one season, so they can be called without a
    // record.
    static QString entityName();
    static QMap<QString, QString> attributesDictionary();
    static std::shared_ptr<const ObjectMapping> objectMapping();
    static QList<ResponseDescriptor> responseDescriptors();

    // Every season of the series, page after page.
    static void seasonsForSeriesWithID(std::optional<qint64> seriesID, ListSuccess success,
                                       Failure failure);
    // The season, or nil when the service answers none.
    static void seasonWithID(std::optional<qint64> seasonID, ItemSuccess success, Failure failure);

    // An absent number is nullopt, which stays distinct from 0, so test the optional before using
    // its value.
    std::optional<qint64> episodesInSeason() const { return m_episodesInSeason; }
    void setEpisodesInSeason(std::optional<qint64> value) { m_episodesInSeason = value; }
    // Text getters return a reference into the record, so copy the string if it must outlive the
    // record or a later call of the setter.
    const QString& seasonDescription() const { return m_seasonDescription; }
    void setSeasonDescription(const QString& value) { m_seasonDescription = value; }
    std::optional<qint64> seasonID() const { return m_seasonID; }
    void setSeasonID(std::optional<qint64> value) { m_seasonID = value; }
    // The address is kept as plain text, and nothing here checks that it parses as a URL.
    const QString& seasonImageURL() const { return m_seasonImageURL; }
    void setSeasonImageURL(const QString& value) { m_seasonImageURL = value; }
    const QString& seasonName() const { return m_seasonName; }
    void setSeasonName(const QString& value) { m_seasonName = value; }
    std::optional<qint64> seasonNumber() const { return m_seasonNumber; }
    void setSeasonNumber(std::optional<qint64> value) { m_seasonNumber = value; }
    const QString& seasonShortDescription() const { return m_seasonShortDescription; }
    void setSeasonShortDescription(const QString& value) { m_seasonShortDescription = value; }
    // The ID of the series is held as a number, not as a pointer to a series record, so the two
    // records have independent lifetimes.
    std::optional<qint64> seriesID() const { return m_seriesID; }
    void setSeriesID(std::optional<qint64> value) { m_seriesID = value; }

private:
    // No initialisers are needed, as a default optional is empty and a default QString is null.
    std::optional<qint64> m_episodesInSeason;
    QString m_seasonDescription;
    std::optional<qint64> m_seasonID;
    QString m_seasonImageURL;
    QString m_seasonName;
    std::optional<qint64> m_seasonNumber;
    QString m_seasonShortDescription;
    std::optional<qint64> m_seriesID;
};
