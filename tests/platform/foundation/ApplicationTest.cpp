/*
 * Runs a table of addresses through canOpenURL and openURL and checks that both give the same
 * verdict. An OpenedURLs object records what would reach the desktop, so a refused address must
 * also leave that list empty.
 */
#include "platform/foundation/Application.h"

#include "tests/support/OpenedURLs.h"
#include "tests/support/QtPrinters.h"

#include <QUrl>

#include <gtest/gtest.h>

TEST(Application, HandsOnlyWebAndMailAddressesToTheDesktop) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"http://example.com/contacts", true},
        {"https://example.com/cancel?x=1", true},
        {"HTTPS://example.com/", true},
        {"mailto:support@example.com", true},
        {"mailto:", false},
        {"http:///no-host", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"tel:+4700000000", false},
        {"qvr://open", false},
        {"/relative/path", false},
        {"", false},
    };
    OpenedURLs opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The recorder lives across all cases, so each one starts from an empty list.
        opened.clear();
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(Application::canOpenURL(url), c.opens);
        EXPECT_EQ(Application::openURL(url), c.opens);
        EXPECT_EQ(opened.urls(), c.opens ? QList<QUrl>{url} : QList<QUrl>{});
    }
    EXPECT_FALSE(Application::openURL(QUrl())) << "a null address opens nothing";
}

TEST(Application, TheVersionIsTheBuilds) {
    EXPECT_EQ(Application::shortVersionString(), QStringLiteral(QVR_VERSION));
    EXPECT_FALSE(Application::shortVersionString().isEmpty());
}
