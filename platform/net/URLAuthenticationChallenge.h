#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Where a credential would go: the server's host, port and scheme, its realm and the way it
// wants the credential sent.
struct URLProtectionSpace {
    QString host;
    int port = -1;    // the scheme's default when the URL names none
    QString protocol; // the URL's scheme
    QString realm;
    // The scheme of the challenge; BasicAuthenticationMethod for any spelling of "Basic", others
    // as the server wrote them.
    QString authenticationMethod;

    static inline const QString BasicAuthenticationMethod = QStringLiteral("Basic");
};

// A server's demand for a credential: a 401 answer with its WWW-Authenticate challenges. The
// client asks a handler, which may answer with a credential or leave it unanswered.
class URLAuthenticationChallenge {
public:
    URLAuthenticationChallenge(URLProtectionSpace space, int previousFailureCount);

    // The challenge of a 401 from url. Of several offered, Basic (the one the client can answer)
    // is presented when it is among them, else the first.
    static URLAuthenticationChallenge
    fromResponse(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                 int previousFailureCount);

    const URLProtectionSpace& protectionSpace() const { return m_space; }
    // How many credentials this request has had refused before.
    int previousFailureCount() const { return m_previousFailureCount; }

    void useCredential(const QString& user, const QString& password);
    bool hasCredential() const { return m_answered; }
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }

private:
    URLProtectionSpace m_space;
    int m_previousFailureCount;
    bool m_answered = false;
    QString m_user;
    QString m_password;
};
