/*
 * Helpers for the player tests: a delegate that records what it is told, and builders for streams
 * and representations. A callback stores its own data first and then goes through add(), which
 * appends the call's text and runs onCall, so a hook finds the lists already up to date. Tests
 * name their players before use and compare the recorded lists with expected ones.
 */
#pragma once

#include "platform/media/MediaPlayerController.h"
#include "platform/media/PresentationStream.h"
#include "platform/media/StreamRepresentation.h"
#include "playback/QVRPlayerDelegate.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

// Records every delegate call as "name(player)" with the players named by the test.
class RecordingDelegate : public QVRPlayerDelegate {
public:
    // The raw pointer is only a key and does not keep the player alive. Naming a player again
    // replaces its tag.
    void name(const MediaPlayer& player, const QString& tag) { m_names[player.get()] = tag; }
    // Gives "null" for no player and "?" for one the test has not named, so a call about an
    // unexpected player shows up in the comparison.
    QString tag(const MediaPlayer& player) const {
        return player ? m_names.value(player.get(), QStringLiteral("?")) : QStringLiteral("null");
    }

    QStringList calls;
    QList<QVariantMap> times;
    QStringList captionTexts;
    QList<Error> errors;
    // Optional. It runs inside the delegate call, so it can look at the manager and the player in
    // the middle of a step.
    std::function<void(const QString& call)> onCall;

    void didResetPlayer(const MediaPlayer& p) override { add("didResetPlayer", p); }
    void didStartPreparingPlayer(const MediaPlayer& p) override {
        add("didStartPreparingPlayer", p);
    }
    void didPausePlayer(const MediaPlayer& p) override { add("didPausePlayer", p); }
    void didFinishLoadingPlayer(const MediaPlayer& p) override { add("didFinishLoadingPlayer", p); }
    void didEnableCaptionsForPlayer(const MediaPlayer& p) override {
        add("didEnableCaptionsForPlayer", p);
    }
    void didFailToFindCaptionsForPlayer(const MediaPlayer& p) override {
        add("didFailToFindCaptionsForPlayer", p);
    }
    void willEnableCaptionsTimerInPlayer(const MediaPlayer& p) override {
        add("willEnableCaptionsTimerInPlayer", p);
    }
    void didUpdateCaptionsInPlayer(const MediaPlayer& p, const QString& text) override {
        captionTexts.append(text);
        // A null text, which means that no caption shows, is recorded under a name of its own. An
        // empty text that is not null counts as an ordinary update.
        add(text.isNull() ? "didUpdateCaptionsInPlayer nil" : "didUpdateCaptionsInPlayer", p);
    }
    void readyToShowCaptionsInPlayer(const MediaPlayer& p) override {
        add("readyToShowCaptionsInPlayer", p);
    }
    void didDisableTrackSelectionInPlayer(const MediaPlayer& p) override {
        add("didDisableTrackSelectionInPlayer", p);
    }
    // Recorded for example as "didChangeAdPlaybackStatus YES next N(M)": the next player is part
    // of the text and the current one stands in the brackets.
    void didChangeAdPlaybackStatusWithInteractionEnabled(bool enabled, const MediaPlayer& next,
                                                         const MediaPlayer& current) override {
        add(QStringLiteral("didChangeAdPlaybackStatus %1 next %2")
                .arg(enabled ? "YES" : "NO", tag(next)),
            current);
    }
    void didReceiveError(const Error& error, const MediaPlayer& p) override {
        errors.append(error);
        add("didReceiveError", p);
    }
    void willStartPlaybackInPlayer(const MediaPlayer& p) override {
        add("willStartPlaybackInPlayer", p);
    }
    void playbackTimeChanged(const QVariantMap& t, const MediaPlayer& p) override {
        times.append(t);
        add("playbackTimeChanged", p);
    }
    void playbackDidStallInPlayer(const MediaPlayer& p) override {
        add("playbackDidStallInPlayer", p);
    }
    void playbackDidResumeInPlayer(const MediaPlayer& p) override {
        add("playbackDidResumeInPlayer", p);
    }
    void playbackFinishedInPlayer(const MediaPlayer& p) override {
        add("playbackFinishedInPlayer", p);
    }

private:
    void add(const QString& call, const MediaPlayer& player) {
        const QString entry = call + u'(' + tag(player) + u')';
        calls.append(entry);
        if (onCall)
            onCall(entry);
    }
    QMap<const MediaPlayerController*, QString> m_names;
};

// Packs four characters with the first in the highest byte: "mp4a" gives 0x6D703461. The parameter
// accepts only arrays of five, four characters and the closing zero. Going through quint8 keeps a
// character above 0x7F from spreading its sign into the higher bytes.
inline constexpr quint32 fourCC(const char (&code)[5]) {
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
           (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}

// A representation whose fragments are n pieces of `length` seconds from `start`, at
// "http://fragments.test/<id>/<i>".
inline std::shared_ptr<StreamRepresentation> representation(const QString& id,
                                                            const QString& language,
                                                            quint32 codec = 0, int count = 0,
                                                            double length = 10, double start = 0) {
    // With the default count there are no fragments. A count of 3 with length 10 and start 0 gives
    // fragments at 0, 10 and 20 s, whose URLs end in /0, /1 and /2.
    auto made = std::make_shared<StreamRepresentation>(language, codec, id);
    FragmentList fragments;
    for (int i = 0; i < count; ++i)
        fragments.emplace_back(start + i * length, length,
                               QUrl(QStringLiteral("http://fragments.test/%1/%2").arg(id).arg(i)));
    made->setFragments(std::move(fragments));
    return made;
}

inline std::shared_ptr<PresentationStream>
stream(quint32 type, const QString& name, std::vector<std::shared_ptr<StreamRepresentation>> reps) {
    return std::make_shared<PresentationStream>(type, name, std::move(reps), name);
}
