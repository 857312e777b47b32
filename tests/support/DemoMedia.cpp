#include "tests/support/DemoMedia.h"

#include <QDir>
#include <QFile>

namespace DemoMedia {

QString directory() {
    return QDir(QStringLiteral(QVR_BUILD_DIR)).filePath(QStringLiteral("media"));
}

QString missingMessage() {
    if (QFile::exists(QDir(directory()).filePath(QStringLiteral(".recipe"))))
        return {};
    return QStringLiteral("The demo media is missing in %1: run scripts/prepare-media.sh %1 "
                          "(./test.sh does it first).")
        .arg(directory());
}

} // namespace DemoMedia
