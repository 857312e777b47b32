#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// The application as a media player of the desktop (the MPRIS interfaces on the session bus):
// its calls become remote-control subtypes for the handler; seeking, opening, raising and
// quitting are not offered and do nothing.
class MPRISService : public QObject {
    Q_OBJECT
public:
    static const QString objectPath;
    static const QString baseServiceName;

    using Handler = std::function<void(int subtype)>;
    explicit MPRISService(Handler handler, QObject* parent = nullptr);
    ~MPRISService() override;

    // Takes the name (or, when another process holds it, a name of this instance) on the
    // connection; false without a bus.
    bool registerOn(const QDBusConnection& connection);
    void unregister();
    // Empty while not registered.
    const QString& serviceName() const { return m_serviceName; }

    const QString& playbackStatus() const { return m_playbackStatus; }
    // Tells the desktop when it changes.
    void setPlaybackStatus(const QString& status);

    // The player interface's calls.
    void send(int subtype) const;

private:
    Handler m_handler;
    QString m_playbackStatus = QStringLiteral("Stopped");
    QString m_serviceName;
    QDBusConnection m_connection;
};
