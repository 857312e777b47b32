/*
 * Holds one live channel and offers the queries that fetch channels. The static part supplies the
 * mapping and descriptor by which a response becomes records, and the mapping then fills each
 * record through the public setters. Queries answer through callbacks: success receives the
 * records, while failure receives errors from the configuration gate as well as from the request.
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

// A live channel as the catalogue lists it under "channel".
class QVRChannel : public MappedObject {
public:
    using ListSuccess = QVRRecordQuery::ListSuccess<QVRChannel>;
    using ItemSuccess = QVRRecordQuery::ItemSuccess<QVRChannel>;
    using Failure = QVRRecordQuery::Failure;

    static QString entityName();
    static QMap<QString, QString> attributesDictionary();
    static std::shared_ptr<const ObjectMapping> objectMapping();
    // A single descriptor for the list path "channel"; episodes and seasons also have one for
    // "/:id".
    static QList<ResponseDescriptor> responseDescriptors();

    // Every channel, in the service's order.
    static void allChannelsOnSuccess(ListSuccess success, Failure failure);
    // The first channel whose identifier equals the text, or nil when none does.
    static void channelWithID(const QString& channelID, ItemSuccess success, Failure failure);

    // "ChannelID:%@", the label of the player's analytics for a channel.
    QString identifier() const;

    // Text, whereas episodes and seasons have integer identifiers. It is null until set, and
    // channelWithID never matches a null one.
    const QString& channelID() const { return m_channelID; }
    void setChannelID(const QString& value) { m_channelID = value; }
    // Filled from the document's "channelLogo".
    const QString& channelLogoURL() const { return m_channelLogoURL; }
    void setChannelLogoURL(const QString& value) { m_channelLogoURL = value; }
    const QString& liveStreamURL() const { return m_liveStreamURL; }
    void setLiveStreamURL(const QString& value) { m_liveStreamURL = value; }
    const QString& liveStreamUrlPremium() const { return m_liveStreamUrlPremium; }
    void setLiveStreamUrlPremium(const QString& value) { m_liveStreamUrlPremium = value; }
    const QString& channelURL() const { return m_channelURL; }
    void setChannelURL(const QString& value) { m_channelURL = value; }
    const QString& channelDescription() const { return m_channelDescription; }
    void setChannelDescription(const QString& value) { m_channelDescription = value; }
    // Filled from "sortOrder". An empty optional means no number was set, which differs from a
    // stored 0. The queries of this class do not sort by it.
    std::optional<qint64> channelSortOrder() const { return m_channelSortOrder; }
    void setChannelSortOrder(std::optional<qint64> value) { m_channelSortOrder = value; }

private:
    QString m_channelID;
    QString m_channelLogoURL;
    QString m_liveStreamURL;
    QString m_liveStreamUrlPremium;
    QString m_channelURL;
    QString m_channelDescription;
    std::optional<qint64> m_channelSortOrder;
};
