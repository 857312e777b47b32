/*
 * Keeps a listener for audio route changes registered with the shared audio session for as long as
 * the object lives; the listener itself does nothing, and the destructor removes it by the handle
 * kept from the constructor.
 */
#include "playback/AudioNotification.h"

AudioNotification::AudioNotification(AudioNotificationDelegate* delegate)
    : m_delegate(delegate) {
    AudioSession& session = AudioSession::sharedInstance();
    // Another object may have initialised the session already; that failure is harmless.
    session.initialize();
    m_routeListener = session.addPropertyListener(AudioSessionPropertyAudioRouteChange,
                                                  &AudioNotification::audioRouteChangeListener);
}

AudioNotification::~AudioNotification() {
    AudioSession::sharedInstance().removePropertyListener(m_routeListener);
}

void AudioNotification::audioRouteChangeListener(AudioSessionPropertyID) {}
