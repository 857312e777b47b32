#pragma once

#include "platform/net/MappedObject.h"
#include "platform/net/MappingValue.h"
#include "platform/net/ValueTransformer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// One entry of an object mapping: a JSON key path ("channel.id") read into one property through
// its setter, converted to the setter's type. The setter's type decides the conversion.
class AttributeMapping {
public:
    enum class Type { Text, Integer, Number, Flag, Date };

    template <typename Record>
    AttributeMapping(const char* keyPath, const char* property,
                     void (Record::*setter)(const QString&))
        : AttributeMapping(keyPath, property, Type::Text, bindText(setter)) {}
    template <typename Record>
    AttributeMapping(const char* keyPath, const char* property,
                     void (Record::*setter)(std::optional<qint64>))
        : AttributeMapping(keyPath, property, Type::Integer,
                           bind(setter, &ValueTransformer::integerValue)) {}
    template <typename Record>
    AttributeMapping(const char* keyPath, const char* property,
                     void (Record::*setter)(std::optional<double>))
        : AttributeMapping(keyPath, property, Type::Number,
                           bind(setter, &ValueTransformer::numberValue)) {}
    template <typename Record>
    AttributeMapping(const char* keyPath, const char* property,
                     void (Record::*setter)(std::optional<bool>))
        : AttributeMapping(keyPath, property, Type::Flag,
                           bind(setter, &ValueTransformer::boolValue)) {}
    template <typename Record>
    AttributeMapping(const char* keyPath, const char* property,
                     void (Record::*setter)(const QDateTime&))
        : AttributeMapping(keyPath, property, Type::Date,
                           bind(setter, &ValueTransformer::dateValue)) {}

    const QString& sourceKeyPath() const { return m_keyPath; }
    const QString& destinationKeyPath() const { return m_property; }
    Type type() const { return m_type; }
    // The key path's keys, as UTF-8.
    const QByteArrayList& keys() const { return m_keys; }

    // Sets the converted value; an undefined or null value sets nil.
    void assign(MappedObject& object, const MappingValue& value) const { m_assign(object, value); }

private:
    using Assign = std::function<void(MappedObject&, const MappingValue&)>;

    AttributeMapping(const char* keyPath, const char* property, Type type, Assign assign);

    // The caller (ObjectMapping) makes sure the object is a Record.
    template <typename Record, typename Value, typename Convert>
    static Assign bind(void (Record::*setter)(Value), Convert convert) {
        return [setter, convert](MappedObject& object, const MappingValue& value) {
            (static_cast<Record&>(object).*setter)(convert(value));
        };
    }

    // Text goes to the setter as it was read, without a converted copy.
    template <typename Record> static Assign bindText(void (Record::*setter)(const QString&)) {
        return [setter](MappedObject& object, const MappingValue& value) {
            Record& record = static_cast<Record&>(object);
            if (value.kind == MappingValue::Kind::Text)
                (record.*setter)(value.text);
            else
                (record.*setter)(ValueTransformer::stringValue(value));
        };
    }

    QString m_keyPath;
    QByteArrayList m_keys;
    QString m_property;
    Type m_type;
    Assign m_assign;
};
