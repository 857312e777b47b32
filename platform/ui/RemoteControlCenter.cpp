/*
 * Funnels media keys and MPRIS commands into one deliver call, which passes them to the handler of
 * the current first responder. Keys arrive through an event filter on the application object,
 * commands through the callback given to the MPRIS service. Both sources are switched on and off
 * together, while the responder and the playback status are kept independently of that.
 */
#include "platform/ui/RemoteControlCenter.h"

#include "platform/ui/MPRISService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QKeyEvent>

namespace {

// The keyboard's media keys. The play key of most keyboards is the toggle itself.
int subtypeForKey(int key) {
    switch (key) {
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaPlay:
        return UIEventSubtypeRemoteControlTogglePlayPause;
    case Qt::Key_MediaPause:
        return UIEventSubtypeRemoteControlPause;
    case Qt::Key_MediaStop:
        return UIEventSubtypeRemoteControlStop;
    case Qt::Key_MediaNext:
        return UIEventSubtypeRemoteControlNextTrack;
    case Qt::Key_MediaPrevious:
        return UIEventSubtypeRemoteControlPreviousTrack;
    default:
        return UIEventSubtypeNone;
    }
}

} // namespace

RemoteControlCenter& RemoteControlCenter::sharedCenter() {
    // Never deleted: its bus registration may outlive the application object otherwise.
    static RemoteControlCenter* center = new RemoteControlCenter;
    return *center;
}

RemoteControlCenter::RemoteControlCenter() = default;

RemoteControlCenter::~RemoteControlCenter() = default;

void RemoteControlCenter::beginReceivingRemoteControlEvents() {
    if (m_receiving)
        return;
    m_receiving = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The service is created once and kept after receiving ends, so a later begin only registers
    // it again.
    if (!m_mpris) {
        m_mpris = std::make_unique<MPRISService>([this](int subtype) {
            deliver({UIEventTypeRemoteControl, subtype});
        });
        // Hands over a status that was set before the service existed.
        m_mpris->setPlaybackStatus(m_playbackStatus);
    }
    // Without a session bus the keys still work.
    m_mpris->registerOn(QDBusConnection::sessionBus());
}

void RemoteControlCenter::endReceivingRemoteControlEvents() {
    if (!m_receiving)
        return;
    // The responder and its handler stay, so events reach them again after the next begin.
    m_receiving = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (m_mpris)
        m_mpris->unregister();
}

void RemoteControlCenter::becomeFirstResponder(const QObject* responder, Handler handler) {
    m_responder = responder;
    m_handler = responder ? std::move(handler) : Handler();
}

void RemoteControlCenter::resignFirstResponder(const QObject* responder) {
    // A late resign from an object that has already been replaced must not silence its successor.
    if (!responder || m_responder != responder)
        return;
    m_responder = nullptr;
    m_handler = {};
}

bool RemoteControlCenter::deliver(const RemoteControlEvent& event) {
    // m_responder turns null by itself when the responder is destroyed, and this check then keeps
    // its leftover handler from being called.
    if (!m_receiving || !m_responder || !m_handler)
        return false;
    // The handler may resign or be replaced while it runs.
    const Handler handler = m_handler;
    handler(event);
    return true;
}

QString RemoteControlCenter::mprisServiceName() const {
    return m_mpris ? m_mpris->serviceName() : QString();
}

void RemoteControlCenter::setPlaybackStatus(const QString& status) {
    m_playbackStatus = status;
    if (m_mpris)
        m_mpris->setPlaybackStatus(status);
}

bool RemoteControlCenter::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees a key press at the window object as well as at the widget;
    // counting widgets only avoids handling it twice.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int subtype = subtypeForKey(key->key());
    // A held key must not toggle playback over and over.
    if (subtype == UIEventSubtypeNone || key->isAutoRepeat())
        return false;
    // True consumes the key; when nobody heard the event, the key goes on to the widget as usual.
    return deliver({UIEventTypeRemoteControl, subtype});
}
