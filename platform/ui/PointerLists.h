#pragma once

#include <QList>
#include <QPointer>

#include <map>

// Containers keep their QObjects as guarded pointers, so one deleted elsewhere drops out of
// their lists instead of dangling.
template <typename T> QList<T*> alivePointers(const QList<QPointer<T>>& list) {
    QList<T*> result;
    for (const QPointer<T>& pointer : list) {
        if (pointer)
            result.append(pointer.data());
    }
    return result;
}

template <typename T> QList<QPointer<T>> guardedPointers(const QList<T*>& list) {
    QList<QPointer<T>> result;
    for (T* pointer : list) {
        if (pointer)
            result.append(pointer);
    }
    return result;
}

// The values of a map of guarded pointers that are still there, and their keys, in key order.
template <typename Key, typename T> QList<T*> aliveValues(const std::map<Key, QPointer<T>>& map) {
    QList<T*> result;
    for (const auto& [key, pointer] : map) {
        if (pointer)
            result.append(pointer.data());
    }
    return result;
}

template <typename Key, typename T> QList<Key> keysOfAlive(const std::map<Key, QPointer<T>>& map) {
    QList<Key> result;
    for (const auto& [key, pointer] : map) {
        if (pointer)
            result.append(key);
    }
    return result;
}
