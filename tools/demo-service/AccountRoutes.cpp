/*
 * Answers login, session check, subscription check and logout for the demo service. Each route
 * first compares the account token of the request and then works on one Accounts object that the
 * handlers share. A login checks the user, opens a session and returns its value in a cookie.
 * Later requests show that value in a header or cookie, and each check that finds it extends the
 * session until logout or expiry removes it. Sessions live in memory, so they end with the
 * process.
 */
#include "tools/demo-service/AccountRoutes.h"

#include "platform/foundation/Clock.h"
#include "tools/demo-service/ConfigRoutes.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/DemoUsers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace AccountRoutes {

namespace {

// The service's own codes, as the client's messages know them.
enum Code {
    // Has to stay 0: refusal() returns it for an active account, and logIn() takes any other value
    // as a reason to stop.
    Success = 0,
    UnauthenticatedRequest = 600,
    EmailNotValid = 702,
    CredentialsNotVerified = 703,
    SessionVerificationFailed = 706,
    AccountUnverified = 708,
    AccountLockedOut = 709,
    AccountSuspended = 710,
};

// Names both the request header and the cookie.
const QByteArray sessionCookie = QByteArrayLiteral("qvrid");

// Holds the email and not the user, so the account is looked up afresh when its subscription is
// asked for.
struct Session {
    QString email;
    double expiresAt = 0;
};

// Sessions are kept by a hash of their value, so the value itself is nowhere on this side.
class Accounts {
public:
    Accounts(DemoUsers users, double lifetime)
        : m_users(std::move(users))
        , m_lifetime(lifetime) {}

    const DemoUsers& users() const { return m_users; }

    QByteArray open(const QString& email) {
        // Old sessions are swept when one is opened or shown, so no timer is needed.
        dropExpired();
        // 32 random bytes become 64 hex characters, which can go into a cookie without escaping.
        // Each login adds a session, and earlier ones of the same account stay valid.
        QByteArray value(32, '\0');
        QRandomGenerator::system()->generate(value.begin(), value.end());
        value = value.toHex();
        m_sessions[key(value)] = Session{email, Clock::now() + m_lifetime};
        return value;
    }

    // A live session is extended by every request that shows it.
    const Session* touch(const QByteArray& value) {
        // Has to come before the search, or an expired session would be found and extended. With a
        // lifetime of 100, a session opened at 0 and shown at 90 lasts until 190; first shown at
        // 100, it is gone. The returned pointer holds until that session is closed or dropped.
        dropExpired();
        const auto it = m_sessions.find(key(value));
        if (value.isEmpty() || it == m_sessions.end())
            return nullptr;
        it->second.expiresAt = Clock::now() + m_lifetime;
        return &it->second;
    }

    // An unknown or empty value matches no key, and nothing happens.
    void close(const QByteArray& value) { m_sessions.erase(key(value)); }

    // As the account is now: "Results" of the subscription check.
    QJsonArray subscriptionOf(const QString& email) const {
        // A user who is not found and one without a subscription both give an empty list, not an
        // error.
        const DemoUsers::User* user = m_users.find(email);
        if (!user || user->subscription.isEmpty())
            return {};
        return {user->subscription};
    }

private:
    static QByteArray key(const QByteArray& value) {
        return QCryptographicHash::hash(value, QCryptographicHash::Sha256);
    }

    void dropExpired() {
        const double now = Clock::now();
        std::erase_if(m_sessions,
                      [now](const auto& entry) { return entry.second.expiresAt <= now; });
    }

    DemoUsers m_users;
    double m_lifetime;
    std::map<QByteArray, Session> m_sessions;
};

QHttpServerResponse answer(int code, const QJsonArray& results = {}) {
    // The outcome is told by ErrorCode in the body. A success always has "Results", even if empty;
    // a refusal has none.
    QJsonObject body{{QStringLiteral("ErrorCode"), code}};
    if (code == Success)
        body.insert(QStringLiteral("Results"), results);
    return DemoService::json(body);
}

bool hasAccountToken(const DemoService& service, const QHttpServerRequest& request) {
    const BuildSettings& settings = service.settings();
    const QByteArray expected =
        (ConfigRoutes::uatMode ? settings.accountTokenTest : settings.accountTokenProduction)
            .toUtf8();
    // With no token configured every request is refused. Without this test, one that shows no
    // token could match the empty setting.
    return !expected.isEmpty() &&
           DemoService::constantTimeEquals(request.value("AUTHTOKEN"), expected);
}

// The "qvrid" header, else the cookie of that name.
QByteArray sessionOf(const QHttpServerRequest& request) {
    // The header wins if a request carries both.
    const QByteArray header = request.value(sessionCookie);
    if (!header.isEmpty())
        return header;
    // "a=1; qvrid=abc" splits into two pairs, and the second is trimmed of its space. Matching the
    // name together with "=" keeps a longer name such as "qvrid2" from being taken for it.
    for (const QByteArray& pair : request.value("Cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(sessionCookie + '='))
            return trimmed.mid(sessionCookie.size() + 1);
    }
    return {};
}

QString formValue(const QUrlQuery& form, const QString& name) {
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

// There is no default branch, so a compiler can point out a status added later that has no code
// here.
int refusal(DemoUsers::Status status) {
    switch (status) {
    case DemoUsers::Status::Suspended:
        return AccountSuspended;
    case DemoUsers::Status::Unverified:
        return AccountUnverified;
    case DemoUsers::Status::Locked:
        return AccountLockedOut;
    case DemoUsers::Status::Active:
        break;
    }
    return Success;
}

QHttpServerResponse logIn(Accounts& accounts, const QHttpServerRequest& request) {
    // A form's "+" is a space.
    QByteArray body = request.body();
    // Done before decoding, while a real plus is still written "%2B": "a+b%2Bc" ends up as "a
    // b+c". After decoding the two could not be told apart.
    body.replace('+', "%20");
    const QUrlQuery form(QString::fromLatin1(body));
    const QString email = formValue(form, QStringLiteral("email"));
    // A missing field reads as an empty string and is refused here, before any password is
    // checked.
    if (!email.contains(u'@'))
        return answer(EmailNotValid);
    const DemoUsers::User* user =
        accounts.users().verify(email, formValue(form, QStringLiteral("password")));
    if (!user)
        return answer(CredentialsNotVerified);
    // Comes after the password check, so the state of an account is told only to someone who knows
    // its password.
    if (const int refused = refusal(user->status))
        return answer(refused);

    // Takes the email from the user's record rather than from the form, so later lookups use the
    // spelling that is stored.
    const QByteArray session = accounts.open(user->email);
    QHttpServerResponse response = answer(Success, accounts.subscriptionOf(user->email));
    // A session cookie: it ends with the client, and nothing of it is written to disk there.
    response.addHeader("Set-Cookie", sessionCookie + '=' + session + "; Path=/; HttpOnly");
    return response;
}

} // namespace

void install(DemoService& service) {
    // Stays empty when no file is configured. A file that cannot be used brings a warning, and the
    // service goes on with its routes in place.
    DemoUsers users;
    const QString& usersFile = service.options().usersFile;
    if (!usersFile.isEmpty()) {
        QString error;
        users = DemoUsers::fromFile(usersFile, &error);
        if (!error.isEmpty())
            qWarning("qvr-demo-service: %s; every login fails", qPrintable(error));
    }
    // The handlers outlive this function, so each keeps a share of the accounts. The service is
    // captured by reference and must outlive its handlers.
    auto accounts = std::make_shared<Accounts>(std::move(users), service.options().sessionLifetime);
    QHttpServer& server = service.server();

    server.route(QStringLiteral("/api/auth/login"), QHttpServerRequest::Method::Post,
                 [&service, accounts](const QHttpServerRequest& request) {
                     if (!hasAccountToken(service, request))
                         return answer(UnauthenticatedRequest);
                     return logIn(*accounts, request);
                 });
    server.route(QStringLiteral("/api/auth/verify/session"), QHttpServerRequest::Method::Get,
                 [&service, accounts](const QHttpServerRequest& request) {
                     if (!hasAccountToken(service, request))
                         return answer(UnauthenticatedRequest);
                     // Asking whether a session is valid also extends it.
                     if (!accounts->touch(sessionOf(request)))
                         return answer(SessionVerificationFailed);
                     return answer(Success);
                 });
    server.route(QStringLiteral("/api/auth/verify/subscription"), QHttpServerRequest::Method::Get,
                 [&service, accounts](const QHttpServerRequest& request) {
                     if (!hasAccountToken(service, request))
                         return answer(UnauthenticatedRequest);
                     // The pointer is used at once, before another request could drop the session.
                     const Session* session = accounts->touch(sessionOf(request));
                     if (!session)
                         return answer(SessionVerificationFailed);
                     return answer(Success, accounts->subscriptionOf(session->email));
                 });
    server.route(QStringLiteral("/api/auth/logout"), QHttpServerRequest::Method::Get,
                 [&service, accounts](const QHttpServerRequest& request) {
                     if (!hasAccountToken(service, request)) {
                         // Unlike the other routes, a wrong token here also sets the HTTP status
                         // to 401 and not just the code in the body.
                         return DemoService::json(
                             QJsonObject{{QStringLiteral("ErrorCode"), UnauthenticatedRequest}},
                             QHttpServerResponder::StatusCode::Unauthorized);
                     }
                     // A session that is unknown or already closed is answered with success too,
                     // so logging out twice does no harm.
                     accounts->close(sessionOf(request));
                     QHttpServerResponse response = answer(Success);
                     // A lifetime of 0 makes the client drop its cookie. The path has to be the
                     // one set at login, as a cookie with another path would be a separate one.
                     response.addHeader("Set-Cookie", sessionCookie + "=; Max-Age=0; Path=/");
                     return response;
                 });
}

} // namespace AccountRoutes
