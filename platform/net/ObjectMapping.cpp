#include "platform/net/ObjectMapping.h"

#include "platform/net/JSONReader.h"
#include "platform/net/JSONSerialization.h"

#include <algorithm>
#include <vector>

struct ObjectMapping::KeyNode {
    struct Child {
        QByteArray key;
        QList<qsizetype> attributes; // whose path ends at this key
        std::unique_ptr<KeyNode> below;
    };
    std::vector<Child> children; // by key

    const Child* find(QByteArrayView key) const {
        const auto it = std::lower_bound(
            children.begin(), children.end(), key,
            [](const Child& child, QByteArrayView k) { return QByteArrayView(child.key) < k; });
        return it != children.end() && QByteArrayView(it->key) == key ? &*it : nullptr;
    }

    Child& at(const QByteArray& key) {
        auto it =
            std::lower_bound(children.begin(), children.end(), key,
                             [](const Child& child, const QByteArray& k) { return child.key < k; });
        if (it == children.end() || it->key != key)
            it = children.insert(it, Child{key, {}, nullptr});
        return *it;
    }
};

ObjectMapping::ObjectMapping(QString className, Factory factory, IsInstance isInstance)
    : m_className(std::move(className))
    , m_factory(factory)
    , m_isInstance(isInstance)
    , m_keys(std::make_unique<KeyNode>()) {}

ObjectMapping::~ObjectMapping() = default;

void ObjectMapping::addAttributeMapping(const AttributeMapping& mapping) {
    KeyNode* node = m_keys.get();
    const QByteArrayList& keys = mapping.keys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        KeyNode::Child& child = node->at(keys.at(i));
        if (i + 1 == keys.size()) {
            child.attributes.append(m_attributes.size());
            break;
        }
        if (!child.below)
            child.below = std::make_unique<KeyNode>();
        node = child.below.get();
    }
    m_attributes.append(mapping);
}

void ObjectMapping::addAttributeMappingsFromArray(const QList<AttributeMapping>& mappings) {
    for (const AttributeMapping& mapping : mappings)
        addAttributeMapping(mapping);
}

QMap<QString, QString> ObjectMapping::attributesDictionary() const {
    QMap<QString, QString> dictionary;
    for (const AttributeMapping& attribute : m_attributes)
        dictionary.insert(attribute.sourceKeyPath(), attribute.destinationKeyPath());
    return dictionary;
}

void ObjectMapping::readMembers(JSONReader& reader, const KeyNode& node, MappedObject& target,
                                std::vector<bool>& found) const {
    if (!reader.beginObject())
        return;
    QByteArrayView key;
    while (reader.nextMember(&key)) {
        const KeyNode::Child* child = node.find(key);
        if (!child) {
            reader.skipValue();
            continue;
        }
        MappingValue value;
        if (child->below && reader.peek() == JSONReader::Next::Object) {
            // Below this key lie further attributes; one that ends here sees an object (nil).
            value.kind = MappingValue::Kind::Object;
            readMembers(reader, *child->below, target, found);
        } else if (child->attributes.isEmpty()) {
            reader.skipValue();
            continue;
        } else if (!reader.readValue(&value)) {
            return;
        }
        for (qsizetype index : child->attributes) {
            m_attributes.at(index).assign(target, value);
            if (!found.empty())
                found[size_t(index)] = true;
        }
    }
}

void ObjectMapping::assignMissing(MappedObject& target, const std::vector<bool>& found) const {
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i])
            m_attributes.at(qsizetype(i)).assign(target, MappingValue());
    }
}

std::shared_ptr<MappedObject> ObjectMapping::readObject(JSONReader& reader) const {
    std::shared_ptr<MappedObject> object = m_factory();
    std::vector<bool> found(m_assignsDefaults ? size_t(m_attributes.size()) : 0);
    readMembers(reader, *m_keys, *object, found);
    assignMissing(*object, found);
    return object;
}

void ObjectMapping::readRepresentation(JSONReader& reader, std::optional<Objects>& objects,
                                       qsizetype maximumObjects) const {
    switch (reader.peek()) {
    case JSONReader::Next::Object:
        objects = Objects{readObject(reader)};
        return;
    case JSONReader::Next::Array: {
        Objects list;
        reader.beginArray();
        while (reader.nextElement()) {
            const bool wanted = maximumObjects < 0 || list.size() < maximumObjects;
            if (wanted && reader.peek() == JSONReader::Next::Object)
                list.append(readObject(reader));
            else
                reader.skipValue();
        }
        objects = std::move(list);
        return;
    }
    default:
        objects.reset();
        reader.skipValue();
        return;
    }
}

void ObjectMapping::readAt(JSONReader& reader, const QByteArrayList& steps, qsizetype step,
                           std::optional<Objects>& objects, qsizetype maximumObjects) const {
    if (step == steps.size()) {
        readRepresentation(reader, objects, maximumObjects);
        return;
    }
    if (!reader.beginObject()) {
        reader.skipValue();
        return;
    }
    QByteArrayView key;
    while (reader.nextMember(&key)) {
        // A repeated key counts once more, the last one winning, as in a document.
        if (key == steps.at(step))
            readAt(reader, steps, step + 1, objects, maximumObjects);
        else
            reader.skipValue();
    }
}

std::optional<ObjectMapping::Objects> ObjectMapping::mapJSON(QByteArrayView json,
                                                             const QString& keyPath,
                                                             Error* readError,
                                                             qsizetype maximumObjects) const {
    JSONReader reader(json);
    std::optional<Objects> objects;
    const QByteArrayList steps = keyPath.isNull() ? QByteArrayList() : keyPath.toUtf8().split('.');
    readAt(reader, steps, 0, objects, maximumObjects);
    if (reader.failed() || !reader.atEnd()) {
        if (readError) {
            *readError = JSONSerialization::readError(
                reader.failed() ? reader.error() : QStringLiteral("garbage at the end"),
                reader.failed() ? reader.errorOffset() : json.size());
        }
        return std::nullopt;
    }
    return objects;
}

bool ObjectMapping::mapAttributes(QByteArrayView json, MappedObject& target) const {
    if (!m_isInstance(target))
        return false;
    JSONReader reader(json);
    if (reader.peek() != JSONReader::Next::Object)
        return false;
    std::vector<bool> found(m_assignsDefaults ? size_t(m_attributes.size()) : 0);
    readMembers(reader, *m_keys, target, found);
    if (!reader.atEnd())
        return false;
    assignMissing(target, found);
    return true;
}
