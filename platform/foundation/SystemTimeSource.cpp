#include "platform/foundation/SystemTimeSource.h"

#include "platform/foundation/Timer.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>

SystemTimeSource::SystemTimeSource() = default;

SystemTimeSource::~SystemTimeSource() {
    for (auto& [key, entry] : m_entries)
        delete entry.qtimer;
}

double SystemTimeSource::now() const {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SystemTimeSource::schedule(const std::shared_ptr<Timer>& timer) {
    auto* qtimer = new QTimer(&m_owner);
    qtimer->setTimerType(Qt::PreciseTimer);
    qtimer->setSingleShot(!timer->repeats());
    qtimer->setInterval(std::chrono::milliseconds(std::llround(timer->interval() * 1000.0)));
    const Timer* key = timer.get();
    QObject::connect(qtimer, &QTimer::timeout, &m_owner, [this, key] {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        const std::shared_ptr<Timer> strong = it->second.timer;
        strong->fire();
    });
    m_entries[key] = Entry{timer, qtimer};
    qtimer->start();
}

void SystemTimeSource::unschedule(const Timer* timer) {
    auto it = m_entries.find(timer);
    if (it == m_entries.end())
        return;
    QTimer* qtimer = it->second.qtimer;
    qtimer->stop();
    qtimer->deleteLater();
    // Keep the timer alive until this call returns; it may be running its own action.
    const std::shared_ptr<Timer> last = std::move(it->second.timer);
    m_entries.erase(it);
}

namespace {
TimeSource* g_current = nullptr;
}

TimeSource& TimeSource::current() {
    if (g_current)
        return *g_current;
    static SystemTimeSource system;
    return system;
}

void TimeSource::setCurrent(TimeSource* source) {
    g_current = source;
}
