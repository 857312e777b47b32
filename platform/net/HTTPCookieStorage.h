#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

class QNetworkCookieJar;

// The shared cookie storage of every request. Cookies that carry an expiry are kept between runs
// in one file of the user's data directory that only the user can read.
class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedStorage();

    QList<QNetworkCookie> cookies() const;
    QList<QNetworkCookie> cookiesForURL(const QUrl& url) const;
    void setCookie(const QNetworkCookie& cookie, const QUrl& url);
    void deleteCookie(const QNetworkCookie& cookie);
    void deleteAllCookies();

    // The jar the network access manager uses; it writes through to this storage.
    QNetworkCookieJar* cookieJar() const;

    // Re-reads the file of the current data directory (tests switch directories between cases).
    void resetForTesting();

private:
    HTTPCookieStorage();
    class Jar;
    Jar* m_jar; // never deleted: the network access manager refers to it until the process ends
};
