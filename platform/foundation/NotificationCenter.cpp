#include "platform/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, const void* object,
                                     Handler handler) {
    if (!handler)
        return;
    m_registrations.push_back({m_nextId++, observer, name, object, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::erase_if(m_registrations,
                  [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const QString& name,
                                        const void* object) {
    std::erase_if(m_registrations, [&](const Registration& r) {
        return r.observer == observer && (name.isNull() || r.name == name) &&
               (!object || r.object == object);
    });
}

bool NotificationCenter::hasObserver(const void* observer) const {
    return std::any_of(m_registrations.begin(), m_registrations.end(),
                       [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::post(const QString& name, const void* object,
                              const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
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
    for (quint64 id : ids) {
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [id](const Registration& r) { return r.id == id; });
        if (it == m_registrations.end())
            continue;
        const Handler handler = it->handler;
        handler(notification);
    }
}
