/*
 * Splits the key path at its dots once, at construction: "channel.id" gives the keys "channel" and
 * "id", in that order.
 */
#include "platform/net/AttributeMapping.h"

MappedObject::~MappedObject() = default;

AttributeMapping::AttributeMapping(const char* keyPath, const char* property, Type type,
                                   Assign assign)
    : m_keyPath(QString::fromUtf8(keyPath))
    , m_keys(QByteArray(keyPath).split('.'))
    , m_property(QString::fromUtf8(property))
    , m_type(type)
    , m_assign(std::move(assign)) {}
