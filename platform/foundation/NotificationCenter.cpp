/*
 * Keeps registrations in one vector, in the order they were added, and runs the handlers that
 * match a posted notification in that order. Both forms of post() lead to deliver(), directly on
 * the main thread or through the event loop from another one. Both forms of removeObserver() go
 * through removeIf(), which also cuts the link to the observer's destruction. The vector has no
 * lock, so adding and removing belong on the main thread too.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/MainThread.h"

#include <QObject>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::~NotificationCenter() {
    // Observers that outlive the center must not reach back into it.
    for (const Registration& r : m_registrations)
        QObject::disconnect(r.observerGone);
}

void NotificationCenter::addObserver(const QObject* observer, const QString& name,
                                     const void* object, Handler handler) {
    if (!observer || !handler)
        return;
    // Each registration has its own connection, though the first one to run already removes all
    // registrations of that observer.
    const QMetaObject::Connection gone = QObject::connect(
        observer, &QObject::destroyed, [this, observer] { removeObserver(observer); });
    m_registrations.push_back({m_nextId++, observer, name, object, std::move(handler), gone});
}

template <typename Predicate> void NotificationCenter::removeIf(Predicate predicate) {
    std::erase_if(m_registrations, [&](const Registration& r) {
        if (!predicate(r))
            return false;
        QObject::disconnect(r.observerGone);
        return true;
    });
}

void NotificationCenter::removeObserver(const QObject* observer) {
    removeIf([observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::removeObserver(const QObject* observer, const QString& name,
                                        const void* object) {
    removeIf([&](const Registration& r) {
        // A null name acts as a wildcard here; an empty but non-null one does not.
        return r.observer == observer && (name.isNull() || r.name == name) &&
               (!object || r.object == object);
    });
}

bool NotificationCenter::hasObserver(const QObject* observer) const {
    return std::any_of(m_registrations.begin(), m_registrations.end(),
                       [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::post(const QString& name, const void* object,
                              const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    if (!MainThread::isCurrent()) {
        MainThread::post(nullptr, [this, notification] { deliver(notification); });
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification) {
    // Handlers may add or remove registrations; walk a snapshot of ids and skip removed ones.
    std::vector<quint64> ids;
    for (const Registration& r : m_registrations) {
        if ((r.name.isNull() || r.name == notification.name) &&
            (!r.object || r.object == notification.object))
            ids.push_back(r.id);
    }
    // Ids stay usable when a handler's changes move the vector's elements, which iterators would
    // not. A registration added during delivery waits for the next post.
    for (quint64 id : ids) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [id](const Registration& r) { return r.id == id; });
        if (it == m_registrations.end())
            continue;
        // The copy keeps the function alive when the handler removes its own registration.
        const Handler handler = it->handler;
        handler(notification);
    }
}
