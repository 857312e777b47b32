#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the main thread. A post from another thread is
// queued to the main thread. Observers and objects are identities only; an observer removes its
// registrations before it goes away.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // A null name or object matches every name or object.
    void addObserver(const void* observer, const QString& name, const void* object,
                     Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name, const void* object);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    bool hasObserver(const void* observer) const;

private:
    struct Registration {
        quint64 id;
        const void* observer;
        QString name;
        const void* object;
        Handler handler;
    };
    void deliver(const Notification& notification);

    std::vector<Registration> m_registrations;
    quint64 m_nextId = 1;
};
