#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayerController.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QThread>

// Every notification of one object (all objects with null), in order, with the player's states
// as they were when each arrived.
struct NotificationLog {
    explicit NotificationLog(const void* object, const MediaPlayerController* player = nullptr) {
        NotificationCenter::defaultCenter().addObserver(
            &m_observer, QString(), object, [this, player](const Notification& n) {
                names << n.name;
                userInfos << n.userInfo;
                objects << n.object;
                loadStates << (player ? player->loadState() : 0u);
                playbackStates << (player ? player->playbackState() : 0);
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    ++offMainThread;
            });
    }
    NotificationLog(const NotificationLog&) = delete;
    NotificationLog& operator=(const NotificationLog&) = delete;

    int count(const QString& name) const { return int(names.count(name)); }
    int indexOf(const QString& name) const { return int(names.indexOf(name)); }
    // The first load-state notification with the playable bit, or -1.
    int firstPlayable() const {
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] == MPMoviePlayerLoadStateDidChangeNotification &&
                (loadStates[i] & MPMovieLoadStatePlayable))
                return i;
        }
        return -1;
    }
    QVariantMap last(const QString& name) const {
        const qsizetype i = names.lastIndexOf(name);
        return i < 0 ? QVariantMap() : userInfos[i];
    }

    QStringList names;
    QList<QVariantMap> userInfos;
    QList<const void*> objects;
    QList<unsigned> loadStates;
    QList<int> playbackStates;
    int offMainThread = 0;

private:
    // Last, so the registration goes first.
    QObject m_observer;
};
