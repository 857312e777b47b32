/*
 * Runs the shared cookie storage against a fixture HTTP server and against the file it writes,
 * checking which cookies are sent, listed for a URL, kept and erased. The storage is one object
 * for the whole process, so tests that count cookies empty it first. A call to resetForTesting
 * plays the part of a restart: what is still there afterwards must have come from disk. One test
 * looks at the network activity indicator instead, which must follow requests sent through the
 * same HTTPClient.
 */
#include "platform/net/HTTPCookieStorage.h"
#include "platform/foundation/Paths.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "tests/support/FileMode.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Success and failure both set the flag, so this returns once the request has ended either way and
// says nothing about which it was. Callers check the outcome through the server or the storage.
void get(const QString& url) {
    bool done = false;
    URLRequest request;
    request.url = QUrl(url);
    HTTPClient::enqueueRequest(
        request, [&](const HTTPResponse&, const QByteArray&) { done = true; },
        [&](const Error&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
}

} // namespace

TEST(HTTPCookieStorage, ResponsesSetCookiesRequestsSendThemAndOnlyLastingOnesPersist) {
    HTTPCookieStorage& storage = HTTPCookieStorage::sharedStorage();
    storage.deleteAllCookies();

    FixtureServer server;
    FixtureServer::Response login = FixtureServer::Response::json("{}");
    // Max-Age makes the first cookie a lasting one. The second has neither Max-Age nor Expires,
    // which makes it a session cookie, sent during this run but not expected after a reset.
    login.withHeader("Set-Cookie", "qvrid=secret-session; Max-Age=3600; Path=/")
        .withHeader("Set-Cookie", "transient=1; Path=/");
    server.on("/login", login);
    server.on("/next", FixtureServer::Response::json("{}"));

    get(server.baseURL() + "/login");
    get(server.baseURL() + "/next");
    // If no request arrived, value(0) gives an empty one, so the checks below fail instead of
    // reading past the end of the list.
    const QByteArray sent = server.requestsTo("/next").value(0).header("Cookie");
    EXPECT_TRUE(sent.contains("qvrid=secret-session"));
    EXPECT_TRUE(sent.contains("transient=1"));
    EXPECT_EQ(storage.cookiesForURL(QUrl(server.baseURL())).size(), 2);

    const QString file = Paths::dataDir() + "/cookies";
    ASSERT_TRUE(QFileInfo::exists(file));
    const QFileDevice::Permissions permissions = QFile::permissions(file);
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // One set bit among these four is enough to fail, while testFlags above needs both owner bits
    // present.
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther));

    // A new run keeps the lasting cookie and drops the session one.
    storage.resetForTesting();
    const auto kept = storage.cookiesForURL(QUrl(server.baseURL()));
    // This must stop the test on failure, since the next lines index the first element.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].name(), "qvrid");

    // The reset after the delete shows that it reached the file: a delete in memory alone would
    // bring the cookie back here.
    storage.deleteCookie(kept[0]);
    storage.resetForTesting();
    EXPECT_TRUE(storage.cookies().isEmpty());
}

TEST(HTTPCookieStorage, TheFileAndItsFolderAreTheOwnersOnly) {
    // Under this umask a new file gets 0666 & ~022 = 0644, so the owner-only modes expected below
    // have to come from the storage and not from a strict umask around the test run.
    const ScopedUmask permissive(022);
    HTTPCookieStorage& storage = HTTPCookieStorage::sharedStorage();
    const QString folder = Paths::dataDir();
    const QString file = folder + QStringLiteral("/cookies");
    // As an earlier version may have left them.
    setFileMode(folder, 0755);
    {
        QFile loose(file);
        ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    }
    setFileMode(file, 0644);

    QNetworkCookie lasting("qvrid", "secret-session");
    lasting.setPath(QStringLiteral("/"));
    // The expiry makes this a lasting cookie, the kind the first test shows surviving a reset, so
    // storing it has to touch the file.
    lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    storage.setCookie(lasting, QUrl(QStringLiteral("http://127.0.0.1/")));
    // One setCookie must tighten what already exists, the folder from 0755 to 0700 and the file
    // from 0644 to 0600. The modes are read without waiting, so the write has to be finished when
    // the call returns.
    EXPECT_EQ(fileMode(folder), 0700);
    EXPECT_EQ(fileMode(file), 0600);
    storage.deleteAllCookies();
}

TEST(NetworkActivityIndicator, ShowsWhileRequestsRun) {
    auto& indicator = NetworkActivityIndicatorManager::sharedManager();
    indicator.setEnabled(true);
    FixtureServer server;
    FixtureServer::Response slow = FixtureServer::Response::json("{}");
    slow.delayMs = 100;
    server.on("/slow", slow);
    bool done = false;
    URLRequest request;
    request.url = QUrl(server.baseURL() + "/slow");
    HTTPClient::enqueueRequest(
        request, [&](const HTTPResponse&, const QByteArray&) { done = true; }, nullptr);
    // Checked before the event loop turns again, so the request must be counted as soon as it is
    // enqueued. The 100 ms delay keeps it from being answered too early.
    EXPECT_TRUE(indicator.isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(indicator.isNetworkActivityIndicatorVisible());
    EXPECT_EQ(indicator.activityCount(), 0);
    indicator.setEnabled(false);
}

TEST(HTTPCookieStorage, CookiesOfAURLByHostAndPathAndDeletingThemAll) {
    HTTPCookieStorage& storage = HTTPCookieStorage::sharedStorage();
    storage.deleteAllCookies();
    const auto add = [&](const QByteArray& name, const QString& url) {
        const QUrl where(url);
        QNetworkCookie cookie(name, "1");
        // The cookie takes the URL's whole path, so "/api" covers that path and what lies below it
        // but not "/". No domain is set, so the host can come only from the URL handed to
        // setCookie.
        cookie.setPath(where.path());
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        storage.setCookie(cookie, where);
    };
    add("root", "http://a.example/");
    add("api", "http://a.example/api");
    add("other", "http://b.example/");

    struct Case {
        const char* url;
        QStringList expected;
    };
    const Case cases[] = {
        {"http://a.example/", {"root"}},
        {"http://a.example/api/auth/login", {"api", "root"}},
        {"http://b.example/api/", {"other"}},
        {"http://c.example/", {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const QNetworkCookie& cookie : storage.cookiesForURL(QUrl(c.url)))
            names << QString::fromLatin1(cookie.name());
        // The order in which cookies are listed is left open here. Both sides are alphabetical,
        // which is why "api" stands before "root" in the expected list.
        names.sort();
        EXPECT_EQ(names, c.expected) << c.url;
    }

    // Every host's cookies go, on disk too.
    storage.deleteAllCookies();
    EXPECT_TRUE(storage.cookies().isEmpty());
    storage.resetForTesting();
    EXPECT_TRUE(storage.cookies().isEmpty());
}
