#include "platform/net/ObjectMapping.h"

#include <QJsonArray>

ObjectMapping::ObjectMapping(QString className, Factory factory, IsInstance isInstance)
    : m_className(std::move(className))
    , m_factory(factory)
    , m_isInstance(isInstance) {}

void ObjectMapping::addAttributeMapping(const AttributeMapping& mapping) {
    m_attributes.append(mapping);
}

void ObjectMapping::addAttributeMappingsFromArray(const QList<AttributeMapping>& mappings) {
    m_attributes.append(mappings);
}

QMap<QString, QString> ObjectMapping::attributesDictionary() const {
    QMap<QString, QString> dictionary;
    for (const AttributeMapping& attribute : m_attributes)
        dictionary.insert(attribute.sourceKeyPath(), attribute.destinationKeyPath());
    return dictionary;
}

void ObjectMapping::assignAll(const QJsonObject& representation, MappedObject& target) const {
    for (const AttributeMapping& attribute : m_attributes) {
        const QJsonValue value = attribute.valueIn(representation);
        if (value.isUndefined() && !m_assignsDefaults)
            continue;
        attribute.assign(target, value);
    }
}

std::shared_ptr<MappedObject> ObjectMapping::mapObject(const QJsonObject& representation) const {
    std::shared_ptr<MappedObject> object = m_factory();
    assignAll(representation, *object);
    return object;
}

bool ObjectMapping::mapAttributes(const QJsonObject& representation, MappedObject& target) const {
    if (!m_isInstance(target))
        return false;
    assignAll(representation, target);
    return true;
}

std::optional<ObjectMapping::Objects>
ObjectMapping::mapRepresentation(const QJsonValue& representation) const {
    if (representation.isObject())
        return Objects{mapObject(representation.toObject())};
    if (!representation.isArray())
        return std::nullopt;
    const QJsonArray elements = representation.toArray();
    Objects objects;
    objects.reserve(elements.size());
    for (const QJsonValue& element : elements) {
        if (element.isObject())
            objects.append(mapObject(element.toObject()));
    }
    return objects;
}
