/*
 * Finds the application's folder under each of the user's standard locations and closes it to
 * others on each request, not just when it is made.
 */
#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Made for the owner alone; one left by an earlier version is closed to others too.
QString ensure(QStandardPaths::StandardLocation base) {
    const QString parent = QStandardPaths::writableLocation(base);
    const QString dir = parent + QStringLiteral("/qvr");
    // mkdir() makes a single level, so the parent has to exist first; the parent keeps its
    // ordinary permissions.
    QDir().mkpath(parent);
    if (!QDir().mkdir(dir, kOwnerOnlyFolder))
        QFile::setPermissions(dir, kOwnerOnlyFolder);
    return dir;
}

} // namespace

namespace Paths {

QString configDir() {
    return ensure(QStandardPaths::GenericConfigLocation);
}

QString dataDir() {
    return ensure(QStandardPaths::GenericDataLocation);
}

QString cacheDir() {
    return ensure(QStandardPaths::GenericCacheLocation);
}

bool makeOwnerOnlyFile(const QString& path) {
    QFile file(path);
    if (file.exists())
        return file.setPermissions(kOwnerOnlyFile);
    // The mode is given at creation, so the file does not exist with wider permissions first.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile);
}

} // namespace Paths
