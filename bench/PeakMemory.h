#pragma once

#include <QByteArray>
#include <QFile>

#include <malloc.h>

#include <cstring>

namespace PeakMemory {

// A field of /proc/self/status, in bytes; -1 when there is none.
inline qint64 statusBytes(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qsizetype(std::strlen(name)))
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toLongLong() *
                   1024;
    }
    return -1;
}

// How far the resident memory rises above where it stood while the work runs, what it returns
// still held (freed heap is handed back first, so reused pages count too); -1 where the kernel
// cannot tell.
template <typename Work> qint64 during(Work work) {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = statusBytes("VmRSS:");
    [[maybe_unused]] const auto kept = work();
    const qint64 peak = statusBytes("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

} // namespace PeakMemory
