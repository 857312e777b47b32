#pragma once

#include "platform/net/AttributeMapping.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// How JSON objects become objects of one class: the class's factory and its attribute mappings.
// Keys that no mapping names are ignored; a named key that is missing leaves its property as it
// is (nil on a new object) unless missing attributes are set to their default.
class ObjectMapping {
public:
    using Objects = QList<std::shared_ptr<MappedObject>>;
    using Factory = std::shared_ptr<MappedObject> (*)();
    using IsInstance = bool (*)(const MappedObject&);

    template <typename Record>
    static std::shared_ptr<ObjectMapping> mappingForClass(const QString& className) {
        return std::make_shared<ObjectMapping>(
            className, []() -> std::shared_ptr<MappedObject> { return std::make_shared<Record>(); },
            [](const MappedObject& object) {
                return dynamic_cast<const Record*>(&object) != nullptr;
            });
    }

    ObjectMapping(QString className, Factory factory, IsInstance isInstance);

    const QString& className() const { return m_className; }

    void addAttributeMapping(const AttributeMapping& mapping);
    void addAttributeMappingsFromArray(const QList<AttributeMapping>& mappings);
    const QList<AttributeMapping>& attributeMappings() const { return m_attributes; }
    // JSON key path -> property name.
    QMap<QString, QString> attributesDictionary() const;

    bool assignsDefaultValueForMissingAttributes() const { return m_assignsDefaults; }
    void setAssignsDefaultValueForMissingAttributes(bool assigns) { m_assignsDefaults = assigns; }

    std::shared_ptr<MappedObject> mapObject(const QJsonObject& representation) const;
    // False (and nothing set) when the target is not of this mapping's class.
    bool mapAttributes(const QJsonObject& representation, MappedObject& target) const;
    // A whole document: an array gives one object per element that is an object, in order; an
    // object gives one. Anything else cannot be mapped (nullopt).
    std::optional<Objects> mapRepresentation(const QJsonValue& representation) const;

private:
    void assignAll(const QJsonObject& representation, MappedObject& target) const;

    QString m_className;
    Factory m_factory;
    IsInstance m_isInstance;
    QList<AttributeMapping> m_attributes;
    bool m_assignsDefaults = false;
};
