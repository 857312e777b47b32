#pragma once

#include "platform/net/MappedObject.h"
#include "platform/net/URLRequest.h"

#include <QList>

#include <memory>

// What a mapped response gave: its objects in the order of the document.
struct MappingResult {
    HTTPResponse response;
    QList<std::shared_ptr<MappedObject>> array;

    std::shared_ptr<MappedObject> firstObject() const {
        return array.isEmpty() ? nullptr : array.constFirst();
    }
};
