#pragma once

#include "platform/media/AudioSession.h"

class AudioNotificationDelegate;

// Prepares the audio session and listens for audio route changes while it lives. The listener
// does nothing: no route change reaches the delegate. Its registration ends with the object, so
// nothing is left registered for an object that is gone.
class AudioNotification {
public:
    // The delegate is not owned; it owns this object.
    explicit AudioNotification(AudioNotificationDelegate* delegate);
    ~AudioNotification();
    AudioNotification(const AudioNotification&) = delete;
    AudioNotification& operator=(const AudioNotification&) = delete;

    AudioNotificationDelegate* delegate() const { return m_delegate; }
    void setDelegate(AudioNotificationDelegate* delegate) { m_delegate = delegate; }

private:
    static void audioRouteChangeListener(AudioSessionPropertyID property);

    AudioNotificationDelegate* m_delegate;
    quint64 m_routeListener = 0;
};
