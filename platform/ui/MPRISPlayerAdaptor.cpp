/*
 * Turns the desktop's transport calls into remote-control subtypes and hands each one to the
 * service, which passes it to the application's handler. No playback state is kept here: the
 * status is read back from the service at each property read, so it changes only through the
 * service.
 */
#include "platform/ui/MPRISPlayerAdaptor.h"

#include "platform/ui/MPRISService.h"
#include "platform/ui/RemoteControlEvent.h"

#include <QDBusObjectPath>

MPRISPlayerAdaptor::MPRISPlayerAdaptor(MPRISService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(service) {}

// Read when a client asks; the service sends the change signal by itself.
QString MPRISPlayerAdaptor::playbackStatus() const {
    return m_service->playbackStatus();
}

// The path is wrapped as a QDBusObjectPath so that it travels with the D-Bus object path type, not
// as a plain string.
QVariantMap MPRISPlayerAdaptor::metadata() const {
    // No track list: the one track is "no track".
    return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral(
                                                  "/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
}

void MPRISPlayerAdaptor::Next() {
    m_service->send(UIEventSubtypeRemoteControlNextTrack);
}

void MPRISPlayerAdaptor::Previous() {
    m_service->send(UIEventSubtypeRemoteControlPreviousTrack);
}

void MPRISPlayerAdaptor::Pause() {
    m_service->send(UIEventSubtypeRemoteControlPause);
}

void MPRISPlayerAdaptor::PlayPause() {
    m_service->send(UIEventSubtypeRemoteControlTogglePlayPause);
}

void MPRISPlayerAdaptor::Stop() {
    m_service->send(UIEventSubtypeRemoteControlStop);
}

void MPRISPlayerAdaptor::Play() {
    m_service->send(UIEventSubtypeRemoteControlPlay);
}
