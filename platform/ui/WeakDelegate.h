#pragma once

#include <QObject>
#include <QPointer>

// A delegate as views and containers hold it: weakly when it is a QObject, so a destroyed one
// reads as none instead of dangling; as given otherwise.
template <typename Delegate> class WeakDelegate {
public:
    Delegate* get() const { return m_isObject && !m_object ? nullptr : m_delegate; }
    void set(Delegate* delegate) {
        m_delegate = delegate;
        m_object = dynamic_cast<QObject*>(delegate);
        m_isObject = !m_object.isNull();
    }

private:
    Delegate* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};
