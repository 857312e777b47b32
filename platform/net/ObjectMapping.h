#pragma once

#include "platform/foundation/Error.h"
#include "platform/net/AttributeMapping.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// How JSON objects become objects of one class: the class's factory and its attribute mappings.
// It maps straight from the JSON text (read with simdjson's On-Demand API, as QJsonDocument
// would accept it), without building a document first. Keys that no mapping names are ignored; a
// named key that is missing leaves its property as it is (nil on a new object) unless missing
// attributes are set to their default.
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
    ~ObjectMapping();

    const QString& className() const { return m_className; }

    void addAttributeMapping(const AttributeMapping& mapping);
    void addAttributeMappingsFromArray(const QList<AttributeMapping>& mappings);
    const QList<AttributeMapping>& attributeMappings() const { return m_attributes; }
    // JSON key path -> property name.
    QMap<QString, QString> attributesDictionary() const;

    bool assignsDefaultValueForMissingAttributes() const { return m_assignsDefaults; }
    void setAssignsDefaultValueForMissingAttributes(bool assigns) { m_assignsDefaults = assigns; }

    // A whole document, at a dotted key path (null: its root): an array gives one object per
    // element that is an object, in order, the first maximumObjects of them (the rest is read,
    // not mapped); an object gives one. Text that is not JSON fails with a reading error in
    // *readError; anything else at the key path cannot be mapped (nullopt, no error).
    std::optional<Objects> mapJSON(QByteArrayView json, const QString& keyPath, Error* readError,
                                   qsizetype maximumObjects = -1) const;
    // One JSON object onto an existing object; false (and maybe some properties set) when the
    // text is no JSON object or the target is not of this mapping's class.
    bool mapAttributes(QByteArrayView json, MappedObject& target) const;

private:
    struct KeyNode;
    class Reader;

    void assignMissing(MappedObject& target, const std::vector<bool>& found) const;

    QString m_className;
    Factory m_factory;
    IsInstance m_isInstance;
    QList<AttributeMapping> m_attributes;
    // The attributes by their key paths, as a tree of keys, so that one pass over the text
    // finds them all.
    std::unique_ptr<KeyNode> m_keys;
    bool m_assignsDefaults = false;
};
