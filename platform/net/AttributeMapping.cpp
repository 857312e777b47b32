#include "platform/net/AttributeMapping.h"

MappedObject::~MappedObject() = default;

AttributeMapping::AttributeMapping(const char* keyPath, const char* property, Type type,
                                   Assign assign)
    : m_keyPath(QString::fromUtf8(keyPath))
    , m_steps(m_keyPath.split(u'.'))
    , m_property(QString::fromUtf8(property))
    , m_type(type)
    , m_assign(std::move(assign)) {}

QJsonValue AttributeMapping::valueIn(const QJsonObject& object) const {
    if (m_steps.size() == 1)
        return object.value(m_keyPath);
    QJsonObject current = object;
    for (qsizetype i = 0; i + 1 < m_steps.size(); ++i) {
        const QJsonValue step = current.value(m_steps.at(i));
        if (!step.isObject())
            return QJsonValue(QJsonValue::Undefined);
        current = step.toObject();
    }
    return current.value(m_steps.constLast());
}
