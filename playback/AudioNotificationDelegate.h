#pragma once

// Told when headphones are plugged in (true) or out (false).
class AudioNotificationDelegate {
public:
    virtual ~AudioNotificationDelegate() = default;
    virtual void headsetPlugged(bool plugged) = 0;
};
