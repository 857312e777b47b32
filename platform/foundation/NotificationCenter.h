#pragma once

#include <QMetaObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class QObject;

struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the main thread. A post from another thread is
// queued to the main thread. Posting objects are identities only; an observer is a QObject whose
// registrations go when it is destroyed.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // A null name or object matches every name or object. A null observer registers nothing.
    void addObserver(const QObject* observer, const QString& name, const void* object,
                     Handler handler);
    void removeObserver(const QObject* observer);
    void removeObserver(const QObject* observer, const QString& name, const void* object);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    bool hasObserver(const QObject* observer) const;

private:
    struct Registration {
        quint64 id;
        const QObject* observer;
        QString name;
        const void* object;
        Handler handler;
        QMetaObject::Connection observerGone;
    };
    template <typename Predicate> void removeIf(Predicate predicate);
    void deliver(const Notification& notification);

    std::vector<Registration> m_registrations;
    quint64 m_nextId = 1;
};
