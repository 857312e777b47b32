#pragma once

#include "platform/net/ObjectMapping.h"
#include "platform/net/ResponseDescriptor.h"

#include <QList>
#include <QString>

#include <memory>

namespace QVRRecordDescriptors {

// One descriptor for any method and status 200-299 at the document's root.
inline ResponseDescriptor atPath(std::shared_ptr<const ObjectMapping> mapping,
                                 const QString& path) {
    return ResponseDescriptor::responseDescriptorWithMapping(
        std::move(mapping), ResponseDescriptor::MethodAny, path, QString(),
        ResponseDescriptor::StatusCodes::successful());
}

// A catalogue list ("series") and its single records ("series/:id").
inline QList<ResponseDescriptor> listAndItem(const std::shared_ptr<const ObjectMapping>& mapping,
                                             const QString& path) {
    return {atPath(mapping, path), atPath(mapping, path + QStringLiteral("/:id"))};
}

} // namespace QVRRecordDescriptors
