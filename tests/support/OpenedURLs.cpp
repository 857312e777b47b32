/*
 * Registers this object as the desktop URL handler for a fixed list of schemes, so
 * QDesktopServices calls open() by its name and the address is only recorded; destruction removes
 * the same registrations.
 */
#include "tests/support/OpenedURLs.h"

#include <QDesktopServices>

const QStringList OpenedURLs::schemes{
    QStringLiteral("http"), QStringLiteral("https"),      QStringLiteral("mailto"),
    QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ftp"),
    QStringLiteral("tel"),  QStringLiteral("qvr"),
};

OpenedURLs::OpenedURLs() {
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

OpenedURLs::~OpenedURLs() {
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void OpenedURLs::open(const QUrl& url) {
    m_urls.append(url);
}
