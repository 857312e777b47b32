#include "platform/foundation/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString ensure(QStandardPaths::StandardLocation base) {
    const QString dir = QStandardPaths::writableLocation(base) + QStringLiteral("/qvr");
    QDir().mkpath(dir);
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

} // namespace Paths
