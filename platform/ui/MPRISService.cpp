/*
 * Puts the application on a D-Bus connection as a media player. Once registerOn has exported the
 * object and taken a name, calls come in through the adaptors and leave through send to the
 * handler, while status changes go out as signals. A non-empty m_serviceName marks the registered
 * state, and the other methods check it before they use m_connection.
 */
#include "platform/ui/MPRISService.h"

#include "platform/ui/MPRISPlayerAdaptor.h"
#include "platform/ui/MPRISRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

const QString MPRISService::objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MPRISService::baseServiceName = QStringLiteral("org.mpris.MediaPlayer2.qvr");

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
}

MPRISService::MPRISService(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_connection(QString()) {
    // ExportAdaptors looks for adaptors among the object's children, and being children they are
    // also deleted with the service.
    new MPRISRootAdaptor(this);
    new MPRISPlayerAdaptor(this);
}

MPRISService::~MPRISService() {
    unregister();
}

bool MPRISService::registerOn(const QDBusConnection& connection) {
    unregister();
    if (!connection.isConnected())
        return false;
    QDBusConnection bus = connection;
    // The object goes up before the name, so a client that sees the name appear finds the object
    // there.
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // The desktop's way for a second player of the same kind: a name of its own instance.
    const QString instance =
        baseServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // For process 4242 the second try is org.mpris.MediaPlayer2.qvr.instance4242. DontQueueService
    // makes a taken name fail at once instead of waiting in line for it.
    for (const QString& name : {baseServiceName, instance}) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_connection = bus;
            m_serviceName = name;
            return true;
        }
    }
    // m_serviceName is still empty here, so unregister would not take the object back.
    bus.unregisterObject(objectPath);
    return false;
}

void MPRISService::unregister() {
    if (m_serviceName.isEmpty())
        return;
    m_connection.unregisterService(m_serviceName);
    m_connection.unregisterObject(objectPath);
    m_serviceName.clear();
    m_connection = QDBusConnection(QString());
}

void MPRISService::setPlaybackStatus(const QString& status) {
    if (status == m_playbackStatus)
        return;
    // Kept even while unregistered, so that a later registration starts with the current status.
    m_playbackStatus = status;
    if (m_serviceName.isEmpty())
        return;
    QDBusMessage changed =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The signal's three arguments: the interface, the changed values, and the names of properties
    // changed without a value, here none.
    changed << kPlayerInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), status}}
            << QStringList();
    m_connection.send(changed);
}

void MPRISService::send(int subtype) const {
    if (m_handler)
        m_handler(subtype);
}
