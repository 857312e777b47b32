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

// One entry of a channel's programme guide.
class QVREPG : public MappedObject {
public:
    using ListSuccess = QVRRecordQuery::ListSuccess<QVREPG>;
    using ItemSuccess = QVRRecordQuery::ItemSuccess<QVREPG>;
    using Failure = QVRRecordQuery::Failure;

    static QString entityName();
    static QMap<QString, QString> attributesDictionary();
    static std::shared_ptr<const ObjectMapping> objectMapping();
    static QList<ResponseDescriptor> responseDescriptors();

    // The channel's entries that have not ended, by start time, from a window of the configured
    // guide length centred on now.
    static void currentEPGforChannelWithID(const QString& channelID, ListSuccess success,
                                           Failure failure);
    // The first entry of the episode that starts now or later within the guide length, or nil.
    static void nextEPGForEpisodeWithID(const QString& episodeID, ItemSuccess success,
                                        Failure failure);

    const QString& channelID() const { return m_channelID; }
    void setChannelID(const QString& value) { m_channelID = value; }
    const QString& episodeImageURL() const { return m_episodeImageURL; }
    void setEpisodeImageURL(const QString& value) { m_episodeImageURL = value; }
    // The title of the series, which is what the guide shows for the entry.
    const QString& episodeTitle() const { return m_episodeTitle; }
    void setEpisodeTitle(const QString& value) { m_episodeTitle = value; }
    const QString& episodeID() const { return m_episodeID; }
    void setEpisodeID(const QString& value) { m_episodeID = value; }
    std::optional<bool> rerun() const { return m_rerun; }
    void setRerun(std::optional<bool> value) { m_rerun = value; }
    const QDateTime& startTime() const { return m_startTime; }
    void setStartTime(const QDateTime& value) { m_startTime = value; }
    const QDateTime& stopTime() const { return m_stopTime; }
    void setStopTime(const QDateTime& value) { m_stopTime = value; }
    const QString& programTitle() const { return m_programTitle; }
    void setProgramTitle(const QString& value) { m_programTitle = value; }
    const QString& programImageUrl() const { return m_programImageUrl; }
    void setProgramImageUrl(const QString& value) { m_programImageUrl = value; }
    const QString& channelLogoURL() const { return m_channelLogoURL; }
    void setChannelLogoURL(const QString& value) { m_channelLogoURL = value; }

private:
    QString m_channelID;
    QString m_episodeImageURL;
    QString m_episodeTitle;
    QString m_episodeID;
    std::optional<bool> m_rerun;
    QDateTime m_startTime;
    QDateTime m_stopTime;
    QString m_programTitle;
    QString m_programImageUrl;
    QString m_channelLogoURL;
};
