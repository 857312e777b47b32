/*
 * Maps JSON text straight onto records, without building a tree of the document. The registered
 * attributes form a tree of keys whose entries hold indexes into m_attributes. mapJSON has a
 * Reader follow the key path, make a record for each object it finds there and assign attributes
 * as their keys turn up; mapAttributes does the same onto a record the caller owns. The Reader's
 * methods return false when the reading fails, which ends the walk at once. Values that are not
 * wanted are still skipped through the document, so that the reading can go on behind them.
 */
#include "platform/net/ObjectMapping.h"

#include "platform/net/JSONSerialization.h"
#include "platform/net/OnDemandDocument.h"

#include <cstring>
#include <vector>

// One level of the key tree. Attributes with the keys user, name and user, id share the child
// "user", whose lower node holds "name" and "id". A child can have attributes of its own and a
// lower node at once.
struct ObjectMapping::KeyNode {
    struct Child {
        QByteArray key;
        QList<qsizetype> attributes; // whose path ends at this key
        std::unique_ptr<KeyNode> below;
        bool keepsText = false; // one of the attributes stores text (the others only convert it)
    };
    std::vector<Child> children;
    // Indexes into children by the hash of their keys, open addressing; -1 is free. Every member
    // of every record is looked up here.
    std::vector<int> buckets;

    // Starts at the slot the hash gives and tries the following ones, wrapping round, until it
    // meets the key or a free slot. The mask needs a bucket count that is a power of two, and the
    // loop ends because at() keeps at least three quarters of the buckets free. Without buckets
    // the mask would wrap to the largest size_t, hence the first test.
    const Child* find(QByteArrayView key) const {
        if (buckets.empty())
            return nullptr;
        const size_t mask = buckets.size() - 1;
        for (size_t slot = OnDemandDocument::hash(key) & mask; buckets[slot] >= 0;
             slot = (slot + 1) & mask) {
            const Child& child = children[size_t(buckets[slot])];
            if (child.key.size() == key.size() &&
                std::memcmp(child.key.constData(), key.data(), size_t(key.size())) == 0)
                return &child;
        }
        return nullptr;
    }

    // Finds the child for a key or adds it. The reference points into the vector, so it holds only
    // until the next key is added to this node.
    Child& at(const QByteArray& key) {
        for (Child& child : children) {
            if (child.key == key)
                return child;
        }
        children.push_back(Child{key, {}, nullptr, false});
        // The table is rebuilt for each new key, with at least four buckets per child: 2 children
        // get 8 buckets, 3 get 16 and 5 get 32. Registration pays for this, so that lookups stay
        // short.
        size_t size = 8;
        while (size < children.size() * 4)
            size *= 2;
        buckets.assign(size, -1);
        for (size_t i = 0; i < children.size(); ++i) {
            size_t slot = OnDemandDocument::hash(children[i].key) & (size - 1);
            while (buckets[slot] >= 0)
                slot = (slot + 1) & (size - 1);
            buckets[slot] = int(i);
        }
        return children.back();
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
            // The index this mapping will have once it is appended at the end of the method, so
            // that append must not move before the loop.
            child.attributes.append(m_attributes.size());
            child.keepsText = child.keepsText || mapping.type() == AttributeMapping::Type::Text;
            break;
        }
        if (!child.below)
            child.below = std::make_unique<KeyNode>();
        // The lower node is held by pointer, so it stays where it is even when its parent's vector
        // of children grows.
        node = child.below.get();
    }
    m_attributes.append(mapping);
}

void ObjectMapping::addAttributeMappingsFromArray(const QList<AttributeMapping>& mappings) {
    for (const AttributeMapping& mapping : mappings)
        addAttributeMapping(mapping);
}

// Of several attributes with the same source path only the one added last appears, since insert
// replaces the earlier entry.
QMap<QString, QString> ObjectMapping::attributesDictionary() const {
    QMap<QString, QString> dictionary;
    for (const AttributeMapping& attribute : m_attributes)
        dictionary.insert(attribute.sourceKeyPath(), attribute.destinationKeyPath());
    return dictionary;
}

// Gives each attribute whose key did not come an Undefined value. When m_assignsDefaults is off,
// found is empty, the loop does not run and those fields keep what they had.
void ObjectMapping::assignMissing(MappedObject& target, const std::vector<bool>& found) const {
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i])
            m_attributes.at(qsizetype(i)).assign(target, MappingValue());
    }
}

// One pass over the document: the attributes of each record are set as their keys come.
class ObjectMapping::Reader {
public:
    using Kind = OnDemandDocument::Kind;
    using Value = OnDemandDocument::Value;
    using Object = OnDemandDocument::Object;
    using Array = OnDemandDocument::Array;

    // A list keeps at most maximumObjects records; -1: all.
    Reader(const ObjectMapping& mapping, OnDemandDocument& document, qsizetype maximumObjects = -1)
        : m_mapping(mapping)
        , m_document(document)
        , m_maximumObjects(maximumObjects) {}

    // The representation below the key path's steps from here, the last one winning where a key
    // repeats, as in a document.
    template <typename Source>
    bool readAt(Source& source, int depth, const QByteArrayList& steps, qsizetype step,
                std::optional<Objects>& objects) {
        // With the steps data and items, step 0 looks for "data" in the root, step 1 for "items"
        // in its value, and step 2 reads the representation. Without steps the root itself is the
        // representation.
        if (step == steps.size())
            return readRepresentation(source, depth, objects);
        Object object;
        // Anything but an object here cannot hold the next step. It is skipped rather than treated
        // as an error, so the mapping ends without objects if nothing else supplies them.
        if (m_document.kind(source) != Kind::Object)
            return m_document.skip(source, depth);
        if (!m_document.object(source, depth, &object))
            return false;
        return m_document.forEachMember(object, [&](QByteArrayView key, Value& value) {
            if (key == steps.at(step))
                return readAt(value, depth + 1, steps, step + 1, objects);
            return m_document.skip(value, depth + 1);
        });
    }

    // The members of an object whose members lie at depth, onto the target.
    bool readMembers(Object& object, int depth, const KeyNode& node, MappedObject& target,
                     std::vector<bool>& found) {
        return m_document.forEachMember(object, [&](QByteArrayView key, Value& value) {
            const KeyNode::Child* child = node.find(key);
            if (!child)
                return m_document.skip(value, depth);
            MappingValue mapped;
            if (child->below && m_document.kind(value) == Kind::Object) {
                // Below this key lie further attributes; one that ends here sees an object (nil).
                Object inner;
                if (!m_document.object(value, depth, &inner) ||
                    !readMembers(inner, depth + 1, *child->below, target, found))
                    return false;
                mapped.kind = MappingValue::Kind::Object;
            } else if (child->attributes.isEmpty()) {
                // Only longer paths run through this key and its value is no object. With
                // {"user":null} an attribute with the keys user, name counts as missing.
                return m_document.skip(value, depth);
            } else if (!m_document.read(value, depth, &mapped,
                                        child->keepsText ? OnDemandDocument::Text::Kept
                                                         : OnDemandDocument::Text::Converted)) {
                return false;
            }
            // One value serves all attributes that end at this key, and a key that repeats assigns
            // them once more.
            for (qsizetype index : child->attributes) {
                m_mapping.m_attributes.at(index).assign(target, mapped);
                // found has a flag for each attribute or is empty, so it may be indexed only after
                // the test above.
                if (!found.empty())
                    found[size_t(index)] = true;
            }
            return true;
        });
    }

private:
    template <typename Source>
    bool readRepresentation(Source& source, int depth, std::optional<Objects>& objects) {
        switch (m_document.kind(source)) {
        case Kind::Object: {
            std::shared_ptr<MappedObject> object;
            if (!readObject(source, depth, &object))
                return false;
            // A single object becomes a list of one, so callers handle both shapes alike.
            objects = Objects{std::move(object)};
            return true;
        }
        case Kind::Array: {
            Array array;
            Objects list;
            if (!m_document.array(source, depth, &array) ||
                !m_document.forEachElement(array, [&](Value& element) {
                    // Elements that are not objects do not count towards the maximum: with a
                    // maximum of 2, [1,{},{},{}] keeps the first two objects. The surplus is still
                    // skipped one by one, because the document has to be read to its end.
                    const bool full = m_maximumObjects >= 0 && list.size() >= m_maximumObjects;
                    if (full || m_document.kind(element) != Kind::Object)
                        return m_document.skip(element, depth + 1);
                    std::shared_ptr<MappedObject> object;
                    if (!readObject(element, depth + 1, &object))
                        return false;
                    list.append(std::move(object));
                    return true;
                }))
                return false;
            objects = std::move(list);
            return true;
        }
        case Kind::Scalar:
            break;
        }
        // A scalar also clears what an earlier member with the same key gave: after
        // {"items":[{}],"items":5} nothing is left to map.
        objects.reset();
        return m_document.skip(source, depth);
    }

    template <typename Source>
    bool readObject(Source& source, int depth, std::shared_ptr<MappedObject>* record) {
        Object object;
        if (!m_document.object(source, depth, &object))
            return false;
        // The factory must not return null, as the record is dereferenced below.
        std::shared_ptr<MappedObject> made = m_mapping.m_factory();
        std::vector<bool> found(m_mapping.m_assignsDefaults ? size_t(m_mapping.m_attributes.size())
                                                            : 0);
        if (!readMembers(object, depth + 1, *m_mapping.m_keys, *made, found))
            return false;
        // Can run only after all members have been read, since a key may come last in the object.
        m_mapping.assignMissing(*made, found);
        *record = std::move(made);
        return true;
    }

    // The Reader only refers to the mapping and the document, so both have to outlive it.
    const ObjectMapping& m_mapping;
    OnDemandDocument& m_document;
    qsizetype m_maximumObjects;
};

namespace {

// The walk can also be refused without the document reporting a failure, as when it is not at its
// end; "unreadable" then stands in for the reason.
Error readErrorOf(const OnDemandDocument& document) {
    return JSONSerialization::readError(
        QString::fromLatin1(document.failed() ? document.error() : "unreadable"),
        document.errorOffset());
}

} // namespace

std::optional<ObjectMapping::Objects> ObjectMapping::mapJSON(QByteArrayView json,
                                                             const QString& keyPath,
                                                             Error* readError,
                                                             qsizetype maximumObjects) const {
    OnDemandDocument document(json);
    std::optional<Objects> objects;
    const QByteArrayList steps = keyPath.isNull() ? QByteArrayList() : keyPath.toUtf8().split('.');
    Reader reader(*this, document, maximumObjects);
    // The end is checked last, once the root value has been consumed. Objects already mapped are
    // dropped if that check fails. When all three pass, nullopt can still be returned, with
    // readError untouched: the text was good but held nothing to map.
    if (document.failed() || !reader.readAt(document.root(), 0, steps, 0, objects) ||
        !document.atEnd()) {
        if (readError)
            *readError = readErrorOf(document);
        return std::nullopt;
    }
    return objects;
}

// The class is checked before anything is assigned. A failure later in the text returns false with
// the attributes met so far already set on the target, and without the defaults for missing ones.
bool ObjectMapping::mapAttributes(QByteArrayView json, MappedObject& target) const {
    if (!m_isInstance(target))
        return false;
    OnDemandDocument document(json);
    OnDemandDocument::Object object;
    if (document.failed() || document.kind(document.root()) != OnDemandDocument::Kind::Object ||
        !document.object(document.root(), 0, &object))
        return false;
    std::vector<bool> found(m_assignsDefaults ? size_t(m_attributes.size()) : 0);
    // The root object is at depth 0, so its members are at 1. No maximum is passed, as no list of
    // records is read here.
    if (!Reader(*this, document).readMembers(object, 1, *m_keys, target, found) ||
        !document.atEnd())
        return false;
    assignMissing(target, found);
    return true;
}
