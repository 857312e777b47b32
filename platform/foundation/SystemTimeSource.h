#pragma once

#include "platform/foundation/TimeSource.h"

#include <QObject>

#include <map>

class QTimer;

// The product's time source: the system clock and QTimer on the main loop.
class SystemTimeSource : public TimeSource {
public:
    SystemTimeSource();
    ~SystemTimeSource() override;

    double now() const override;
    void schedule(const std::shared_ptr<Timer>& timer) override;
    void unschedule(const Timer* timer) override;

private:
    struct Entry {
        std::shared_ptr<Timer> timer;
        QTimer* qtimer;
    };
    QObject m_owner;
    std::map<const Timer*, Entry> m_entries;
};
