#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The permission bits of a file or folder (0755, ...), or -1 when it does not exist.
inline int fileMode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

inline void setFileMode(const QString& path, int mode) {
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// A process umask for one scope: what is made meanwhile is as open as the code asks for.
class ScopedUmask {
public:
    explicit ScopedUmask(int mask)
        : m_saved(::umask(mode_t(mask))) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_saved;
};
