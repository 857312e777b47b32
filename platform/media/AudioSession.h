#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <functional>
#include <vector>

using AudioSessionPropertyID = quint32;

// The audio route changed (headphones plugged in or out): 'roch'.
constexpr AudioSessionPropertyID AudioSessionPropertyAudioRouteChange = 0x726f6368;

// Categories: what the process's sound is for. Solo ambient until one is set.
inline const QString AVAudioSessionCategorySoloAmbient =
    QStringLiteral("AVAudioSessionCategorySoloAmbient");
inline const QString AVAudioSessionCategoryPlayback =
    QStringLiteral("AVAudioSessionCategoryPlayback");

// The output volume changed; the object is the session.
inline const QString AudioSessionOutputVolumeDidChangeNotification =
    QStringLiteral("AudioSessionOutputVolumeDidChangeNotification");

inline const QString AudioSessionErrorDomain = QStringLiteral("AudioSessionErrorDomain");
enum AudioSessionErrorCode : qint64 {
    AudioSessionErrorAlreadyInitialized = 1,
    AudioSessionErrorNotInitialized = 2,
    AudioSessionErrorUnknownCategory = 3,
};

// The process's one audio session: initialised once, with listeners for its properties and a
// category. This platform reports no route changes, so a listener is kept (and counted) but
// never called; whoever registers one removes it before it goes away. Main thread only.
class AudioSession {
public:
    using PropertyListener = std::function<void(AudioSessionPropertyID property)>;

    static AudioSession& sharedInstance();

    // A second initialisation fails and changes nothing.
    Error initialize();
    bool isInitialized() const { return m_initialized; }

    // Returns the registration to remove later, or 0 (with the error) before initialisation.
    quint64 addPropertyListener(AudioSessionPropertyID property, PropertyListener listener,
                                Error* error = nullptr);
    void removePropertyListener(quint64 registration);
    int propertyListenerCount(AudioSessionPropertyID property) const;

    bool setCategory(const QString& category, Error* error = nullptr);
    const QString& category() const { return m_category; }

    // The volume every player of the process plays at, 0 to 1 (the system volume of a device).
    float outputVolume() const { return m_outputVolume; }
    // Kept within 0-1; not a number changes nothing.
    void setOutputVolume(float volume);

    // Back to the state of a new process; registrations that are still held stay valid to remove.
    static void resetForTesting();

private:
    struct Registration {
        quint64 id;
        AudioSessionPropertyID property;
        PropertyListener listener;
    };

    bool m_initialized = false;
    QString m_category = AVAudioSessionCategorySoloAmbient;
    float m_outputVolume = 1.0f;
    std::vector<Registration> m_registrations;
    quint64 m_nextId = 1;
};
