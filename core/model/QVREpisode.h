/*
 * Holds one on-demand episode and offers the queries that fetch episodes by season, by ranking or
 * by identifier. The shared mapping writes a response into the record through the setters, and the
 * getters then hand the values to the rest of the program. Each query returns nothing itself and
 * reports through its success or failure callback. The record does no checking of its own: setters
 * store what they are given, and an unset value stays recognisable as null text, an invalid date
 * or an empty optional.
 */
#pragma once

#include "core/model/QVRRecordQuery.h"
#include "platform/net/MappedObject.h"
#include "platform/net/ObjectMapping.h"
#include "platform/net/ResponseDescriptor.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// An on-demand episode of a season of a series.
class QVREpisode : public MappedObject {
public:
    using ListSuccess = QVRRecordQuery::ListSuccess<QVREpisode>;
    using ItemSuccess = QVRRecordQuery::ItemSuccess<QVREpisode>;
    using Failure = QVRRecordQuery::Failure;

    static QString entityName();
    static QMap<QString, QString> attributesDictionary();
    // The same object on every call; attributesDictionary and responseDescriptors both draw on it.
    static std::shared_ptr<const ObjectMapping> objectMapping();
    static QList<ResponseDescriptor> responseDescriptors();

    // Every episode of the season, page after page.
    static void episodesForSeasonWithID(std::optional<qint64> seasonID, ListSuccess success,
                                        Failure failure);
    // A limit of 0 means the whole list.
    static void mostSeenEpisodesWithLimit(quint32 limit, ListSuccess success, Failure failure);
    static void mostRecentEpisodesWithLimit(quint32 limit, ListSuccess success, Failure failure);
    // The episode, or nil when the service answers none.
    static void episodeWithID(std::optional<qint64> episodeID, ItemSuccess success,
                              Failure failure);

    // "EpisodeID:%@ SeasonID:%@ SeriesID:%@ ChannelID:%@", the player's resource description.
    QString identifier() const;

    // The getters for text and dates return references into the record. Copy the value if it has
    // to outlive the record or a later call of the setter.
    const QString& episodeDescription() const { return m_episodeDescription; }
    void setEpisodeDescription(const QString& value) { m_episodeDescription = value; }
    // Empty until set. Passing an empty one to episodeWithID asks for item 0, so test it first
    // when that matters.
    std::optional<qint64> episodeID() const { return m_episodeID; }
    void setEpisodeID(std::optional<qint64> value) { m_episodeID = value; }
    std::optional<qint64> seriesID() const { return m_seriesID; }
    void setSeriesID(std::optional<qint64> value) { m_seriesID = value; }
    const QString& episodeImagePosterURL() const { return m_episodeImagePosterURL; }
    void setEpisodeImagePosterURL(const QString& value) { m_episodeImagePosterURL = value; }
    const QString& episodeImagePromoURL() const { return m_episodeImagePromoURL; }
    void setEpisodeImagePromoURL(const QString& value) { m_episodeImagePromoURL = value; }
    // Filled from the document's "episodeTitle". In a guide entry, by contrast, episodeTitle holds
    // the title of the series.
    const QString& episodeName() const { return m_episodeName; }
    void setEpisodeName(const QString& value) { m_episodeName = value; }
    // The episode's number, separate from episodeID, which is the value the queries use.
    std::optional<qint64> episodeNumber() const { return m_episodeNumber; }
    void setEpisodeNumber(std::optional<qint64> value) { m_episodeNumber = value; }
    // The season's number, not its identifier; episodesForSeasonWithID expects seasonID.
    std::optional<qint64> seasonNumber() const { return m_seasonNumber; }
    void setSeasonNumber(std::optional<qint64> value) { m_seasonNumber = value; }
    // A figure about the season that is carried by the episode. QVRSeason has its own copy under
    // episodesInSeason, filled from "numberOfEpisodes", and nothing here keeps the two in step.
    std::optional<qint64> numberOfEpisodesInSeason() const { return m_numberOfEpisodesInSeason; }
    void setNumberOfEpisodesInSeason(std::optional<qint64> value) {
        m_numberOfEpisodesInSeason = value;
    }
    const QString& episodeShortDescription() const { return m_episodeShortDescription; }
    void setEpisodeShortDescription(const QString& value) { m_episodeShortDescription = value; }
    // Filled from "episodeShortTitle".
    const QString& episodeShortName() const { return m_episodeShortName; }
    void setEpisodeShortName(const QString& value) { m_episodeShortName = value; }
    const QString& externalReferenceID() const { return m_externalReferenceID; }
    void setExternalReferenceID(const QString& value) { m_externalReferenceID = value; }
    // Text, unlike the other identifiers of this record except externalReferenceID. It has the
    // type that QVRChannel::channelWithID takes, so it can be passed on without conversion.
    const QString& channelID() const { return m_channelID; }
    void setChannelID(const QString& value) { m_channelID = value; }
    // Text rather than a flag, so a value being present does not by itself mean yes.
    const QString& geoBlocking() const { return m_geoBlocking; }
    void setGeoBlocking(const QString& value) { m_geoBlocking = value; }
    // Three states: unset, false and true. A bare test of the optional only asks whether a value
    // is present, so a stored false would pass it; use value_or(false) to read the flag itself.
    std::optional<bool> hasSubtitles() const { return m_hasSubtitles; }
    void setHasSubtitles(std::optional<bool> value) { m_hasSubtitles = value; }
    // Invalid until set; check isValid before comparing or formatting it.
    const QDateTime& lastBroadcast() const { return m_lastBroadcast; }
    void setLastBroadcast(const QDateTime& value) { m_lastBroadcast = value; }
    // The object mapping has no row for this attribute, so it stays empty until some code calls
    // the setter.
    std::optional<qint64> mostRecentIndex() const { return m_mostRecentIndex; }
    void setMostRecentIndex(std::optional<qint64> value) { m_mostRecentIndex = value; }
    // Left empty by the mapping as well. The order of a most seen list is the order of the
    // delivered records.
    std::optional<qint64> mostSeenIndex() const { return m_mostSeenIndex; }
    void setMostSeenIndex(std::optional<qint64> value) { m_mostSeenIndex = value; }
    const QString& parentalRating() const { return m_parentalRating; }
    void setParentalRating(const QString& value) { m_parentalRating = value; }
    // The start and stop of publication are only stored. The queries of this class do not compare
    // them with the clock, so a caller that cares about the period must do so.
    const QDateTime& publishStart() const { return m_publishStart; }
    void setPublishStart(const QDateTime& value) { m_publishStart = value; }
    const QDateTime& publishStop() const { return m_publishStop; }
    void setPublishStop(const QDateTime& value) { m_publishStop = value; }
    // Can be given to episodesForSeasonWithID to fetch the episodes of the same season.
    std::optional<qint64> seasonID() const { return m_seasonID; }
    void setSeasonID(std::optional<qint64> value) { m_seasonID = value; }
    const QString& spokenLanguage() const { return m_spokenLanguage; }
    void setSpokenLanguage(const QString& value) { m_spokenLanguage = value; }
    const QString& subtitlesLanguage() const { return m_subtitlesLanguage; }
    void setSubtitlesLanguage(const QString& value) { m_subtitlesLanguage = value; }
    // Filled from "videoAspectRate" and kept as text, so it needs parsing before any arithmetic.
    const QString& videoAspectRatio() const { return m_videoAspectRatio; }
    void setVideoAspectRatio(const QString& value) { m_videoAspectRatio = value; }
    // A floating-point number, so fractions survive; the other numbers of the record are integers.
    std::optional<double> videoDuration() const { return m_videoDuration; }
    void setVideoDuration(std::optional<double> value) { m_videoDuration = value; }
    // Filled from "videoStreamLinkPremium". It is kept apart from videoStreamURL, and the record
    // makes no choice between the two.
    const QString& videoStreamPremiumURL() const { return m_videoStreamPremiumURL; }
    void setVideoStreamPremiumURL(const QString& value) { m_videoStreamPremiumURL = value; }
    const QString& videoStreamURL() const { return m_videoStreamURL; }
    void setVideoStreamURL(const QString& value) { m_videoStreamURL = value; }

private:
    // The members need no constructor: text starts null, dates start invalid and optionals start
    // empty. A new record can therefore be told from one that holds an empty text, 0 or false.
    QString m_episodeDescription;
    std::optional<qint64> m_episodeID;
    std::optional<qint64> m_seriesID;
    QString m_episodeImagePosterURL;
    QString m_episodeImagePromoURL;
    QString m_episodeName;
    std::optional<qint64> m_episodeNumber;
    std::optional<qint64> m_seasonNumber;
    std::optional<qint64> m_numberOfEpisodesInSeason;
    QString m_episodeShortDescription;
    QString m_episodeShortName;
    QString m_externalReferenceID;
    QString m_channelID;
    QString m_geoBlocking;
    std::optional<bool> m_hasSubtitles;
    QDateTime m_lastBroadcast;
    std::optional<qint64> m_mostRecentIndex;
    std::optional<qint64> m_mostSeenIndex;
    QString m_parentalRating;
    QDateTime m_publishStart;
    QDateTime m_publishStop;
    std::optional<qint64> m_seasonID;
    QString m_spokenLanguage;
    QString m_subtitlesLanguage;
    QString m_videoAspectRatio;
    std::optional<double> m_videoDuration;
    QString m_videoStreamPremiumURL;
    QString m_videoStreamURL;
};
