/*
 * Holds the process-wide audio state: whether it was initialised, the category, the output volume
 * and the registered listeners. Listeners can be added only after initialize(), while the category
 * and the volume can be set before it. A volume change is announced through the default
 * NotificationCenter with the session as the object.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

void fail(Error* error, AudioSessionErrorCode code) {
    if (error)
        *error = Error(AudioSessionErrorDomain, code);
}

} // namespace

AudioSession& AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

Error AudioSession::initialize() {
    if (m_initialized)
        return Error(AudioSessionErrorDomain, AudioSessionErrorAlreadyInitialized);
    m_initialized = true;
    return {};
}

quint64 AudioSession::addPropertyListener(AudioSessionPropertyID property,
                                          PropertyListener listener, Error* error) {
    if (!m_initialized) {
        fail(error, AudioSessionErrorNotInitialized);
        return 0;
    }
    // Ids start at 1, which leaves 0 free to mean failure.
    const quint64 id = m_nextId++;
    m_registrations.push_back({id, property, std::move(listener)});
    return id;
}

void AudioSession::removePropertyListener(quint64 registration) {
    std::erase_if(m_registrations, [registration](const Registration& candidate) {
        return candidate.id == registration;
    });
}

int AudioSession::propertyListenerCount(AudioSessionPropertyID property) const {
    return int(std::count_if(
        m_registrations.begin(), m_registrations.end(),
        [property](const Registration& candidate) { return candidate.property == property; }));
}

bool AudioSession::setCategory(const QString& category, Error* error) {
    // A refused category leaves the current one in place.
    if (category != AVAudioSessionCategorySoloAmbient &&
        category != AVAudioSessionCategoryPlayback) {
        fail(error, AudioSessionErrorUnknownCategory);
        return false;
    }
    m_category = category;
    return true;
}

void AudioSession::setOutputVolume(float volume) {
    // NaN passes through clamp and equals nothing, so it would be stored and announced.
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping: setting 1.5 at full volume posts nothing.
    if (volume == m_outputVolume)
        return;
    m_outputVolume = volume;
    NotificationCenter::defaultCenter().post(AudioSessionOutputVolumeDidChangeNotification, this);
}

void AudioSession::resetForTesting() {
    AudioSession& session = sharedInstance();
    session.m_initialized = false;
    session.m_category = AVAudioSessionCategorySoloAmbient;
    session.m_outputVolume = 1.0f;
    // m_nextId is not reset, so an id from before cannot remove a newer registration.
    session.m_registrations.clear();
}
