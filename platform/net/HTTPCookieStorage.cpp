/*
 * Keeps one cookie jar for the process and mirrors its lasting cookies to a file. The storage's
 * methods pass straight to the jar, which saves after each change it reports, so changes made by
 * the network access manager are kept as well. The file is read when the jar is built and again on
 * resetForTesting.
 */
#include "platform/net/HTTPCookieStorage.h"

#include "platform/foundation/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkCookieJar>
#include <QSaveFile>

class HTTPCookieStorage::Jar : public QNetworkCookieJar {
public:
    Jar() { load(); }

    QList<QNetworkCookie> all() const { return allCookies(); }

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookieList, const QUrl& url) override
    {
        const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookieList, url);
        if (changed)
            save();
        return changed;
    }

    bool deleteCookie(const QNetworkCookie& cookie) override
    {
        const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
        if (deleted)
            save();
        return deleted;
    }

    void clear()
    {
        setAllCookies({});
        save();
    }

    void load()
    {
        // Emptied first, so a missing or unreadable file leaves no cookies from an earlier load.
        setAllCookies({});
        QFile file(filePath());
        if (!file.open(QIODevice::ReadOnly))
            return;
        QList<QNetworkCookie> loaded;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
                // Cookies that expired since the last save are dropped here.
                if (!cookie.isSessionCookie() && cookie.expirationDate() > now)
                    loaded.append(cookie);
            }
        }
        setAllCookies(loaded);
    }

private:
    static QString filePath() { return Paths::dataDir() + QStringLiteral("/cookies"); }

    // Session cookies end with the process, as in any browser; the rest are written at once.
    void save() const
    {
        // Written to a temporary file that replaces the old one only on commit, so an interrupted
        // save leaves the previous cookies intact.
        QSaveFile file(filePath());
        if (!file.open(QIODevice::WriteOnly))
            return;
        // Restricted before the first cookie is written.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QNetworkCookie& cookie : allCookies()) {
            if (cookie.isSessionCookie())
                continue;
            // The full form includes domain, path and expiry, which load() needs to restore the
            // cookie.
            file.write(cookie.toRawForm(QNetworkCookie::Full));
            file.write("\n");
        }
        file.commit();
    }
};

HTTPCookieStorage::HTTPCookieStorage()
    : m_jar(new Jar)
{
}

HTTPCookieStorage& HTTPCookieStorage::sharedStorage()
{
    static HTTPCookieStorage storage;
    return storage;
}

QList<QNetworkCookie> HTTPCookieStorage::cookies() const
{
    return m_jar->all();
}

QList<QNetworkCookie> HTTPCookieStorage::cookiesForURL(const QUrl& url) const
{
    return m_jar->cookiesForUrl(url);
}

void HTTPCookieStorage::setCookie(const QNetworkCookie& cookie, const QUrl& url)
{
    // Passing the URL lets the jar fill in a missing domain or path and reject a cookie for a
    // foreign domain.
    m_jar->setCookiesFromUrl({cookie}, url);
}

void HTTPCookieStorage::deleteCookie(const QNetworkCookie& cookie)
{
    m_jar->deleteCookie(cookie);
}

void HTTPCookieStorage::deleteAllCookies()
{
    m_jar->clear();
}

QNetworkCookieJar* HTTPCookieStorage::cookieJar() const
{
    return m_jar;
}

void HTTPCookieStorage::resetForTesting()
{
    m_jar->load();
}
