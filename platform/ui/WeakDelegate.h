#pragma once

#include <QObject>
#include <QPointer>

// A view's data source or delegate, held weakly: one that is a QObject (a screen) is never
// called once it is destroyed; any other object must outlive the view.
template <typename Protocol> class WeakDelegate {
public:
    WeakDelegate() = default;

    WeakDelegate& operator=(Protocol* pointer) {
        m_pointer = pointer;
        m_object = dynamic_cast<QObject*>(pointer);
        m_guarded = m_object != nullptr;
        return *this;
    }

    Protocol* get() const { return m_guarded && !m_object ? nullptr : m_pointer; }
    Protocol* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    Protocol* m_pointer = nullptr;
    QPointer<QObject> m_object;
    bool m_guarded = false;
};
