#pragma once

#include <QList>
#include <QPointer>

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
