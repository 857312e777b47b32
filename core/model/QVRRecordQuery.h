#pragma once

#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// The road every record query takes: the configuration gate first, then the content manager,
// then the mapped objects as records of the asking class.
namespace QVRRecordQuery {

template <typename Record>
using ListSuccess = std::function<void(const QList<std::shared_ptr<Record>>& records)>;
template <typename Record>
using ItemSuccess = std::function<void(const std::shared_ptr<Record>& record)>;
using Failure = std::function<void(const Error& error)>;

template <typename Record>
QList<std::shared_ptr<Record>> recordsOf(const QVRContentManager::Records& objects) {
    QList<std::shared_ptr<Record>> records;
    records.reserve(objects.size());
    for (const std::shared_ptr<MappedObject>& object : objects) {
        if (auto record = std::dynamic_pointer_cast<Record>(object))
            records.append(std::move(record));
    }
    return records;
}

// The decimal text of an identifier as a filter value; nil stays nil.
inline QString decimalText(std::optional<qint64> identifier) {
    return identifier ? QString::number(*identifier) : QString();
}

using Request = std::function<void(QVRContentManager& manager)>;

// The step after a passed gate: the request on the content manager, or, when there is none, the
// failure a manager without service addresses would give, so the caller always hears back.
inline void withContentManager(const Request& request, const Failure& failure) {
    if (QVRContentManager* manager = QVRContentManager::sharedInstance()) {
        request(*manager);
        return;
    }
    QVRContentManager::failUnavailable(failure);
}

// The gate's failure and the request's failure both reach the caller's failure block.
inline void afterGate(Request request, Failure failure) {
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [request = std::move(request), failure] { withContentManager(request, failure); }, failure);
}

template <typename Record> QVRContentManager::Success deliverAll(ListSuccess<Record> success) {
    return [success = std::move(success)](const QVRContentManager::Records& objects) {
        if (success)
            success(recordsOf<Record>(objects));
    };
}

// The first record of the result, or nil for an empty one.
template <typename Record> QVRContentManager::Success deliverFirst(ItemSuccess<Record> success) {
    return [success = std::move(success)](const QVRContentManager::Records& objects) {
        if (!success)
            return;
        const QList<std::shared_ptr<Record>> records = recordsOf<Record>(objects);
        success(records.isEmpty() ? nullptr : records.constFirst());
    };
}

// One item by content type and identifier (nil asks for 0, as its integer value is 0).
template <typename Record>
void fetchItem(int type, std::optional<qint64> identifier, ItemSuccess<Record> success,
               Failure failure) {
    afterGate(
        [=](QVRContentManager& manager) {
            manager.getContentOfType(type, identifier.value_or(0), deliverFirst<Record>(success),
                                     failure);
        },
        failure);
}

// One of the content manager's paged lists.
using ListCall = void (QVRContentManager::*)(quint32, int, const QString&,
                                             QVRContentManager::Success,
                                             QVRContentManager::Failure);

template <typename Record>
void fetchList(ListCall call, quint32 count, int filter, const QString& filterValue,
               ListSuccess<Record> success, Failure failure) {
    afterGate(
        [=](QVRContentManager& manager) {
            (manager.*call)(count, filter, filterValue, deliverAll<Record>(success), failure);
        },
        failure);
}

} // namespace QVRRecordQuery
