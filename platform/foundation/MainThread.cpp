#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace MainThread {

bool isCurrent() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void post(const QObject* context, std::function<void()> work) {
    if (!work)
        return;
    // Queued calls to a receiver are removed when it is destroyed, which is what drops the work.
    QObject* receiver = context ? const_cast<QObject*>(context) : QCoreApplication::instance();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

} // namespace MainThread
