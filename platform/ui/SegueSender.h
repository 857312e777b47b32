#pragma once

#include <QObject>
#include <QPointer>

#include <any>
#include <memory>

// Who asked for a segue: a view (the tapped cell or item), a screen, or a record handed over as
// it is (std::shared_ptr of its own type). Nothing at all is allowed too.
class SegueSender {
public:
    SegueSender() = default;
    // A view or a screen.
    SegueSender(QObject* object)
        : m_object(object) {}
    template <typename Record>
    SegueSender(std::shared_ptr<Record> record)
        : m_record(std::move(record)) {}

    QObject* object() const { return m_object; }
    // The view or screen as that type, else null.
    template <typename Type> Type* objectAs() const { return dynamic_cast<Type*>(object()); }
    // The record when it was given as std::shared_ptr<Record>, else null.
    template <typename Record> std::shared_ptr<Record> record() const {
        const auto* held = std::any_cast<std::shared_ptr<Record>>(&m_record);
        return held ? *held : nullptr;
    }
    bool hasRecord() const { return m_record.has_value(); }
    bool isEmpty() const { return !m_object && !hasRecord(); }

private:
    QPointer<QObject> m_object;
    std::any m_record;
};
