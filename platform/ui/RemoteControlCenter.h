#pragma once

#include "platform/ui/RemoteControlEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class MPRISService;

// Where remote-control events come from and who hears them. While the application receives them
// (begin/end, as a player screen on screen asks), the keyboard's media keys and the desktop's
// media controls (an MPRIS service on the session bus, when there is one) turn into events for
// the first responder, the one object that asked for them last. Main thread only.
class RemoteControlCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const RemoteControlEvent& event)>;

    static RemoteControlCenter& sharedCenter();
    ~RemoteControlCenter() override;

    void beginReceivingRemoteControlEvents();
    void endReceivingRemoteControlEvents();
    bool isReceivingRemoteControlEvents() const { return m_receiving; }

    // The responder hears the events until it resigns or is destroyed.
    void becomeFirstResponder(const QObject* responder, Handler handler);
    void resignFirstResponder(const QObject* responder);
    const QObject* firstResponder() const { return m_responder; }

    // Hands the event to the first responder while receiving; false when nobody heard it.
    bool deliver(const RemoteControlEvent& event);

    // The MPRIS service's name on the session bus while it is there, else empty.
    QString mprisServiceName() const;
    // What the desktop's media controls show: "Playing", "Paused" or "Stopped".
    void setPlaybackStatus(const QString& status);
    QString playbackStatus() const { return m_playbackStatus; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RemoteControlCenter();

    bool m_receiving = false;
    QPointer<const QObject> m_responder;
    Handler m_handler;
    QString m_playbackStatus = QStringLiteral("Stopped");
    std::unique_ptr<MPRISService> m_mpris;
};
