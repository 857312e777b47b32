/*
 * Describes how channel documents become records and answers two queries over them. Both queries
 * pass the configuration gate in QVRRecordQuery and then ask the content manager for the channel
 * list; the query for a single channel picks its record out of that list on the client. The
 * attribute dictionary and the response descriptor are both taken from the one shared mapping, so
 * a change to a row there reaches both.
 */
#include "core/model/QVRChannel.h"

#include "core/model/QVRRecordDescriptors.h"

#include "platform/foundation/Describe.h"

QString QVRChannel::entityName() {
    return QStringLiteral("QVRChannel");
}

std::shared_ptr<const ObjectMapping> QVRChannel::objectMapping() {
    // Built on the first call and shared by later ones. C++ runs the initialiser of a local static
    // once, even when threads race for it.
    static const std::shared_ptr<const ObjectMapping> mapping = [] {
        auto m = ObjectMapping::mappingForClass<QVRChannel>(entityName());
        // Each row gives the document's key, the record's attribute and the setter. The first two
        // may differ: "sortOrder" is stored as channelSortOrder.
        m->addAttributeMappingsFromArray({
            {"channelID", "channelID", &QVRChannel::setChannelID},
            {"channelLogo", "channelLogoURL", &QVRChannel::setChannelLogoURL},
            {"liveStreamUrl", "liveStreamURL", &QVRChannel::setLiveStreamURL},
            {"liveStreamUrlPremium", "liveStreamUrlPremium", &QVRChannel::setLiveStreamUrlPremium},
            {"channelUrl", "channelURL", &QVRChannel::setChannelURL},
            {"channelDescription", "channelDescription", &QVRChannel::setChannelDescription},
            {"sortOrder", "channelSortOrder", &QVRChannel::setChannelSortOrder},
        });
        return m;
    }();
    return mapping;
}

QMap<QString, QString> QVRChannel::attributesDictionary() {
    return objectMapping()->attributesDictionary();
}

QList<ResponseDescriptor> QVRChannel::responseDescriptors() {
    return {QVRRecordDescriptors::atPath(objectMapping(), QStringLiteral("channel"))};
}

void QVRChannel::allChannelsOnSuccess(ListSuccess success, Failure failure) {
    QVRRecordQuery::afterGate(
        [success, failure](QVRContentManager& manager) {
            manager.getChannelsWithCount(0, QVRRecordQuery::deliverAll<QVRChannel>(success),
                                         failure);
        },
        failure);
}

void QVRChannel::channelWithID(const QString& channelID, ItemSuccess success, Failure failure) {
    QVRRecordQuery::afterGate(
        [channelID, success, failure](QVRContentManager& manager) {
            // The whole list is fetched even for one channel, so each lookup costs as much as
            // allChannelsOnSuccess.
            manager.getChannelsWithCount(
                0,
                QVRRecordQuery::deliverAll<QVRChannel>(
                    [channelID, success](const QList<std::shared_ptr<QVRChannel>>& channels) {
                        if (!success)
                            return;
                        for (const std::shared_ptr<QVRChannel>& channel : channels) {
                            // Exact text: nil equals nothing, not even the empty text.
                            if (!channel->channelID().isNull() && !channelID.isNull() &&
                                channel->channelID() == channelID) {
                                success(channel);
                                // Leaving here keeps success to a single call when two channels
                                // carry the same identifier.
                                return;
                            }
                        }
                        // An unknown channel is reported as a success with nil, not through
                        // failure, so callers must test the record.
                        success(nullptr);
                    }),
                failure);
        },
        failure);
}

QString QVRChannel::identifier() const {
    return QStringLiteral("ChannelID:") + describe(m_channelID);
}
