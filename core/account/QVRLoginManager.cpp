/*
 * Signs a user in to the account service, checks the subscription, repeats a heartbeat while a
 * session lasts and signs out again. Requests come from accountRequest, which refuses insecure
 * addresses. A login's answer passes through acceptedAnswer to didLogIn, which updates the
 * keychain, and then to finishLogIn, which sets the logged-in flag, starts the heartbeat and
 * writes the user defaults before the success block runs. The login state is spread over the
 * cookie storage, the user defaults, the flag and the timer, so a change to one has to keep the
 * others in step. Callbacks hold the manager weakly and do nothing once it is gone.
 */
#include "core/account/QVRLoginManager.h"

#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WholeNumber.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/JSONSerialization.h"
#include "platform/security/Keychain.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <limits>
#include <optional>

namespace {

const QVRSettingsManager& configuration() {
    return *QVRSettingsManager::sharedInstance();
}

// The failure block is optional; without one the error is dropped.
void fail(const QVRLoginManager::Failure& failure, const Error& error) {
    if (failure)
        failure(error);
}

// What the login, the subscription check and the heartbeat answer.
struct AccountAnswer {
    // 0 means the service reported no error, which is also the reading when the answer has no
    // code.
    qint64 errorCode = 0;
    // Kept apart from firstResult because a list whose first element is null still counts as a
    // result.
    bool hasResult = false;
    QVariant firstResult;
};

// Used when the JSON parsed but has the wrong shape; malformed JSON keeps the parser's own error.
Error unreadableAnswer() {
    return Error(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                 {{NSLocalizedDescriptionKey,
                   QStringLiteral("The account service's answer could not be read.")}});
}

// A number or numeric text; absent or null is 0. Other text is no code at all, rather than
// success, and so is a number beyond a 64-bit code.
std::optional<qint64> errorCodeOf(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong code = value.toULongLong();
        // Without this check 9223372036854775808, one above the largest qint64, would turn into a
        // negative code in the cast.
        if (code > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(code);
    }
    case QMetaType::Double:
        return wholeNumber<qint64>(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first because a double would round long ones: "9007199254740993"
        // would become 9007199254740992.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        // Reached by text such as "2.0" or "2e0", which toLongLong rejects.
        const double number = text.toDouble(&ok);
        if (ok)
            return wholeNumber<qint64>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The error pointer must not be null, since it is written through whenever the JSON parsed but
// does not fit. An "ErrorCode" other than 0 is still a readable answer here; acceptedAnswer and
// the heartbeat each decide what it means.
std::optional<AccountAnswer> readAnswer(const QByteArray& body, Error* error) {
    const QVariant json = JSONSerialization::JSONObjectWithData(body, error);
    if (!json.isValid())
        return std::nullopt;
    // A top-level array or a bare value has no "ErrorCode" to look up, so it is refused rather
    // than taken for success.
    if (json.typeId() != QMetaType::QVariantMap) {
        *error = unreadableAnswer();
        return std::nullopt;
    }
    const QVariantMap object = json.toMap();
    // A missing key gives an invalid variant, which reads as 0, so the answer {} is a success
    // without a result.
    const std::optional<qint64> code = errorCodeOf(object.value(QStringLiteral("ErrorCode")));
    if (!code) {
        *error = unreadableAnswer();
        return std::nullopt;
    }
    AccountAnswer answer;
    answer.errorCode = *code;
    // Anything but a list has no first element.
    const QVariant results = object.value(QStringLiteral("Results"));
    // For {"Results": ["monthly"]} firstResult becomes "monthly", the text that finishLogIn
    // stores; an empty list leaves hasResult false.
    if (results.typeId() == QMetaType::QVariantList && !results.toList().isEmpty()) {
        answer.hasResult = true;
        answer.firstResult = results.toList().constFirst();
    }
    return answer;
}

// A request's failure reaches the caller while the manager that sent it still exists.
QVRLoginManager::Failure failureWhileAlive(std::weak_ptr<QVRLoginManager> weak,
                                           QVRLoginManager::Failure failure) {
    // The weak pointer keeps a pending request from prolonging the manager's life.
    return [weak = std::move(weak), failure = std::move(failure)](const Error& error) {
        if (weak.lock())
            fail(failure, error);
    };
}

// A request refused before it went out fails later, as the client's own failures do.
void failLater(QVRLoginManager::Failure failure, const Error& error) {
    // The queued call runs from the application's event loop, so the requesting method has
    // returned before the failure block is called. The error is captured by value because the
    // caller's local is gone by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [failure = std::move(failure), error] { fail(failure, error); }, Qt::QueuedConnection);
}

// An address the account rule refuses: the request's own, or one it was redirected to.
Error insecureAddressError(const QUrl& url, bool redirected = false) {
    return Error(
        NSURLErrorDomain, NSURLErrorAppTransportSecurityRequiresSecureConnection,
        {{NSLocalizedDescriptionKey,
          redirected ? QStringLiteral("The account service redirected to an address without a "
                                      "secure connection (https); nothing was sent there.")
                     : QStringLiteral("The account service can only be reached over a secure "
                                      "connection (https); nothing was sent.")},
         {NSURLErrorFailingURLErrorKey, url}});
}

// An answer that cannot be read, or that carries an "ErrorCode", goes to the failure block.
std::optional<AccountAnswer> acceptedAnswer(const QByteArray& body,
                                            const QVRLoginManager::Failure& failure) {
    // An empty return means the failure block has already been told, so callers just return and
    // must not report again. An answer with "ErrorCode": 7 reaches the block as code 7 in
    // QVRLoginErrorDomain.
    Error error;
    const std::optional<AccountAnswer> answer = readAnswer(body, &error);
    if (!answer) {
        fail(failure, error);
        return std::nullopt;
    }
    if (answer->errorCode != 0) {
        fail(failure, Error(QVRLoginErrorDomain, answer->errorCode));
        return std::nullopt;
    }
    return answer;
}

// Mode and settings are read for each request, so a change of mode applies from the next one.
QString accountToken() {
    const BuildSettings& settings = BuildSettings::current();
    return configuration().uatMode() ? settings.accountTokenTest : settings.accountTokenProduction;
}

QUrl accountServiceURL() {
    return QUrl(configuration().authenticationURL());
}

// Cookies are matched against the configured base address, even if a request's path leads to
// another host.
QList<QNetworkCookie> accountCookies() {
    return HTTPCookieStorage::sharedStorage().cookiesForURL(accountServiceURL());
}

// Stays null when no cookie has the session's name, which accountRequest tests to leave the header
// out. Should several match, the last one wins.
QString sessionValue() {
    QString value;
    for (const QNetworkCookie& cookie : accountCookies()) {
        if (cookie.name() == QVRLoginManager::sessionCookieName)
            value = QString::fromUtf8(cookie.value());
    }
    return value;
}

// The cookies the logout ends, by name, domain and path; their values reach the service through
// the cookie header alone.
QString cookieListing() {
    // With no cookies the joined text is empty, and the logout then sets no header from it.
    QStringList entries;
    for (const QNetworkCookie& cookie : accountCookies()) {
        entries << QStringLiteral("%1; domain=%2; path=%3")
                       .arg(QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path());
    }
    return entries.join(QStringLiteral(", "));
}

// A configured interval of 0 would ask the service without pause.
double heartBeatInterval() {
    // Only 0 is replaced: a configured 300 stays 300, while 0 becomes 900.
    const quint32 configured = configuration().sessionVerificationInterval();
    return configured > 0 ? configured : 900;
}

// Returned by reference so that sharedInstance can fill the pointer and resetForTesting can
// replace it.
std::shared_ptr<QVRLoginManager>& instance() {
    static std::shared_ptr<QVRLoginManager> manager;
    return manager;
}

} // namespace

QVRLoginManager* QVRLoginManager::sharedInstance() {
    std::shared_ptr<QVRLoginManager>& manager = instance();
    // The manager has to be owned by a shared_ptr, because weak_from_this would otherwise give an
    // empty pointer and every callback would give up at its lock.
    if (!manager)
        manager.reset(new QVRLoginManager);
    return manager.get();
}

// Replacing the manager expires the weak pointers of requests under way, so their answers are
// ignored. Raw pointers taken from sharedInstance earlier become invalid. Cookies, user defaults
// and keychain entries stay as they were.
void QVRLoginManager::resetForTesting() {
    std::shared_ptr<QVRLoginManager>& manager = instance();
    if (manager)
        manager->removeHeartBeatTimer();
    manager.reset(new QVRLoginManager);
}

// Any https address passes; plain http passes only for this machine, which lets a service on
// loopback be used without a certificate.
bool QVRLoginManager::isSafeAccountServiceURL(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // QHostAddress parses numeric addresses and looks up no names, so any other host name gives a
    // null address and is refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// Returns nothing, with the reason in refused, when the address breaks the https rule; refused
// must therefore not be null. A new client is made for each call, so the session header of one
// request cannot linger in the next.
std::optional<URLRequest> QVRLoginManager::accountRequest(const QString& method,
                                                          const QString& path,
                                                          const QVariantMap& form, bool withSession,
                                                          Error* refused) const {
    HTTPClient client(accountServiceURL());
    client.setDefaultHeader("AUTHTOKEN", accountToken());
    if (withSession) {
        const QString session = sessionValue();
        // Without a session cookie the request still goes out, only without this header.
        if (!session.isNull())
            client.setDefaultHeader(sessionCookieName, session);
    }
    URLRequest request = client.requestWithMethod(method, path, form);
    // A configured path may name a host and scheme of its own, so the address is checked as it
    // will go out. One without a host the client refuses by itself, as a bad URL.
    if (!request.url.host().isEmpty() && !isSafeAccountServiceURL(request.url)) {
        *refused = insecureAddressError(request.url);
        return std::nullopt;
    }
    // A redirect would repeat the form (307, 308) and the headers wherever it points.
    request.redirectCheck = [](const QUrl& target) {
        // An empty Error lets the redirect go on; the check applies the same rule as the first
        // address had to meet.
        return isSafeAccountServiceURL(target) ? Error() : insecureAddressError(target, true);
    };
    return request;
}

// Also used by logInAgainSilently with the stored name and password. Either block may be empty.
void QVRLoginManager::requestAuthenticationWithUserName(const QString& userName,
                                                        const QString& password, Success success,
                                                        Failure failure) {
    // A missing user name leaves the form empty, a missing password leaves it out.
    QVariantMap form;
    if (!userName.isNull()) {
        form.insert(QStringLiteral("email"), userName);
        // Nested under the user name, so a password is never sent without the name it belongs to.
        if (!password.isNull())
            form.insert(QStringLiteral("password"), password);
    }
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    Error refused;
    const std::optional<URLRequest> request = accountRequest(
        QStringLiteral("POST"), configuration().authenticationPath(), form, false, &refused);
    if (!request) {
        failLater(failureWhileAlive(weak, failure), refused);
        return;
    }
    HTTPClient::enqueueRequest(
        *request,
        [weak, userName, password, success = std::move(success), failure](const HTTPResponse&,
                                                                          const QByteArray& body) {
            // The strong pointer keeps the manager alive until the callback ends, so
            // acceptedAnswer can take the failure block without the weak wrapper.
            const std::shared_ptr<QVRLoginManager> self = weak.lock();
            if (!self)
                return;
            if (const std::optional<AccountAnswer> answer = acceptedAnswer(body, failure))
                self->didLogIn(userName, password, answer->firstResult, success);
        },
        failureWhileAlive(weak, failure));
}

// Runs the keychain steps one after another: save the new password, delete the previous account's,
// then finish the login. The previous name is read first because finishLogIn overwrites it. Going
// from "ann" to "bob" saves under "bob", deletes "ann" and then stores "bob" as the account name.
void QVRLoginManager::didLogIn(const QString& userName, const QString& password,
                               const QVariant& firstResult, const Success& success) {
    // The keychain keeps the last account's password only.
    const QString previous = UserDefaults::standardUserDefaults().stringForKey(userAccountNameKey);
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    savePassword(password, userName, [weak, previous, userName, firstResult, success] {
        const std::shared_ptr<QVRLoginManager> self = weak.lock();
        if (!self)
            return;
        // Holds copies of its arguments, since the keychain may call it after this method has
        // returned.
        const Done next = [weak, userName, firstResult, success] {
            if (const std::shared_ptr<QVRLoginManager> manager = weak.lock())
                manager->finishLogIn(userName, firstResult, success);
        };
        // When the same user logs in again, deleting the previous entry would remove the password
        // just saved.
        if (!previous.isNull() && previous != userName)
            self->deletePasswordForKey(previous, next);
        else
            next();
    });
}

// Runs after the keychain steps whether or not they succeeded, so a keychain that refuses does not
// stop the login.
void QVRLoginManager::finishLogIn(const QString& userName, const QVariant& firstResult,
                                  const Success& success) {
    setUserLoggedIn(true);
    setUpHeartBeatTimer();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(userName, userAccountNameKey);
    // A result that is not text clears the stored type, so that one account's subscription is not
    // shown for the next.
    if (firstResult.typeId() == QMetaType::QString)
        defaults.setObject(firstResult, userSubscriptionTypeKey);
    else
        defaults.removeObjectForKey(userSubscriptionTypeKey);
    defaults.synchronize();
    // Comes last so that the block finds the flag, the account name and the subscription type
    // already in place.
    if (success)
        success();
}

// Succeeds when "Results" has a first element, whatever it holds; the stored subscription type is
// not updated from it.
void QVRLoginManager::requestSubscriptionTypeOnSuccess(Success success, Failure failure) {
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    Error refused;
    const std::optional<URLRequest> request = accountRequest(
        QStringLiteral("GET"), configuration().subscriptionVerificationPath(), {}, true, &refused);
    if (!request) {
        failLater(failureWhileAlive(weak, failure), refused);
        return;
    }
    HTTPClient::enqueueRequest(
        *request,
        [weak, success = std::move(success), failure](const HTTPResponse&, const QByteArray& body) {
            const std::shared_ptr<QVRLoginManager> self = weak.lock();
            if (!self)
                return;
            const std::optional<AccountAnswer> answer = acceptedAnswer(body, failure);
            if (!answer)
                return;
            // An empty list leads to a new login with the stored credentials before the caller
            // hears anything.
            if (!answer->hasResult) {
                self->logInAgainSilently(failure);
                return;
            }
            if (success)
                success();
        },
        failureWhileAlive(weak, failure));
}

void QVRLoginManager::logInAgainSilently(const Failure& failure) {
    const QString userName = UserDefaults::standardUserDefaults().stringForKey(userAccountNameKey);
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    // A keychain that cannot be read gives no password; that login then fails on its own.
    getPasswordForKey(userName, [weak, userName, failure](const QString& password, const Error&) {
        const std::shared_ptr<QVRLoginManager> self = weak.lock();
        if (!self)
            return;
        self->requestAuthenticationWithUserName(
            userName, password,
            [failure] {
                // Even a login that works ends in the failure block, because the check itself
                // found no subscription. The caller thus gets a failure on either path, but the
                // renewed session and the subscription type stored by finishLogIn remain for a
                // later check.
                fail(failure, Error(QVRLoginErrorDomain, QVRLoginErrorNoValidSubscription));
            },
            failure);
    });
}

// Arms a single beat; sendHeartBeatAPICall arms the next. The earlier timer is invalidated first,
// or two chains would run side by side. The interval is read each time, so a changed setting
// applies from the next arming.
void QVRLoginManager::setUpHeartBeatTimer() {
    if (m_heartBeatTimer)
        m_heartBeatTimer->invalidate();
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    m_heartBeatTimer = Timer::scheduledTimer(heartBeatInterval(), false, nullptr, [weak](Timer&) {
        if (const std::shared_ptr<QVRLoginManager> self = weak.lock())
            self->sendHeartBeatAPICall();
    });
}

void QVRLoginManager::removeHeartBeatTimer() {
    if (m_heartBeatTimer)
        m_heartBeatTimer->invalidate();
    // An empty pointer tells isUserLoggedIn that no heartbeat is running, so it can start one when
    // cookies appear.
    m_heartBeatTimer.reset();
}

void QVRLoginManager::sendHeartBeatAPICall() {
    // The chain goes on whatever this request's outcome.
    setUpHeartBeatTimer();
    Error refused;
    const std::optional<URLRequest> request = accountRequest(
        QStringLiteral("GET"), configuration().sessionVerificationPath(), {}, true, &refused);
    // A refused address is not reported, and the timer armed above tries again at the next beat.
    if (!request)
        return;
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    HTTPClient::enqueueRequest(
        *request,
        [weak](const HTTPResponse&, const QByteArray& body) {
            const std::shared_ptr<QVRLoginManager> self = weak.lock();
            if (!self)
                return;
            Error error;
            const std::optional<AccountAnswer> answer = readAnswer(body, &error);
            // Only a readable answer with a code other than 0 ends the session. A lost connection
            // or an unreadable body leaves the user logged in. endSession also stops the timer
            // armed before the request.
            if (answer && answer->errorCode != 0)
                self->endSession();
        },
        nullptr);
}

// The cookies have to go along with the flag: isUserLoggedIn takes any account cookie as a login
// and would set the flag and start the heartbeat again. The whole shared storage is emptied, not
// just the account's cookies. The account name, password and subscription type are kept.
void QVRLoginManager::endSession() {
    HTTPCookieStorage::sharedStorage().deleteAllCookies();
    removeHeartBeatTimer();
    setUserLoggedIn(false);
}

void QVRLoginManager::sendLogOutCallOnSuccess(Success success, Failure failure) {
    // With nobody logged in nothing is sent and neither block is called.
    if (!isUserLoggedIn())
        return;
    const std::weak_ptr<QVRLoginManager> weak = weak_from_this();
    Error refused;
    std::optional<URLRequest> request =
        accountRequest(QStringLiteral("GET"), configuration().logOutPath(), {}, false, &refused);
    if (!request) {
        failLater(failureWhileAlive(weak, failure), refused);
        return;
    }
    const QString listing = cookieListing();
    if (!listing.isEmpty())
        request->setValue("Set-Cookie", listing.toUtf8());
    HTTPClient::enqueueRequest(
        *request,
        [weak, success = std::move(success)](const HTTPResponse&, const QByteArray&) {
            const std::shared_ptr<QVRLoginManager> self = weak.lock();
            if (!self)
                return;
            // The body is not looked at, so an "ErrorCode" in it does not hold up the logout,
            // while a failed request leaves the session untouched. The account name stays in the
            // user defaults, which lets a later login by another user find and delete the old
            // password.
            self->endSession();
            UserDefaults::standardUserDefaults().removeObjectForKey(userSubscriptionTypeKey);
            if (success)
                success();
        },
        failureWhileAlive(weak, failure));
}

// More than a query: finding cookies sets the flag and starts the heartbeat if none is running,
// which resumes a session whose cookies are present before any login call.
bool QVRLoginManager::isUserLoggedIn() {
    if (configuration().authenticationURL().isEmpty())
        return false;
    // Any cookie for the account address counts, not just the session cookie.
    if (!accountCookies().isEmpty()) {
        if (!m_heartBeatTimer || !m_heartBeatTimer->isValid())
            setUpHeartBeatTimer();
        setUserLoggedIn(true);
        return true;
    }
    // Without cookies the flag decides, so a login whose answer set none still counts until
    // endSession clears it.
    return m_userLoggedIn;
}

// The match is exact and case-sensitive: "monthly" is recognised, while "Monthly", unknown text or
// no stored value gives QVRSubscriptionTypeNone.
QVRSubscriptionType QVRLoginManager::userSubscriptionType() const {
    const QString stored =
        UserDefaults::standardUserDefaults().stringForKey(userSubscriptionTypeKey);
    if (stored == QLatin1String("weekly"))
        return QVRSubscriptionTypeWeekly;
    if (stored == QLatin1String("monthly"))
        return QVRSubscriptionTypeMonthly;
    if (stored == QLatin1String("yearly"))
        return QVRSubscriptionTypeYearly;
    return QVRSubscriptionTypeNone;
}

// Looks the entry up first to choose between adding and updating. The keychain is captured by
// reference and used again inside the callback, so it has to outlive the lookup.
void QVRLoginManager::savePassword(const QString& password, const QString& key, Done done) {
    const Keychain& keychain = Keychain::defaultKeychain();
    const QByteArray data = password.toUtf8();
    keychain.findGenericPassword(key, [&keychain, key, data, done = std::move(done)](
                                          KeychainStatus status, const QByteArray&) {
        // The status is ignored and done runs in every case, since didLogIn waits for it to go on
        // with the login.
        const auto finish = [done](KeychainStatus) {
            if (done)
                done();
        };
        if (status == errSecItemNotFound)
            keychain.addGenericPassword(key, data, finish);
        else if (status == errSecSuccess)
            keychain.updateGenericPassword(key, data, finish);
        else
            finish(status);
    });
}

// A missing entry is not an error: it gives a null password and an empty Error. Other failures
// give QVRLoginErrorKeychain in place of the keychain's own status.
void QVRLoginManager::getPasswordForKey(const QString& key, PasswordCompletion completion) {
    Keychain::defaultKeychain().findGenericPassword(
        key, [completion = std::move(completion)](KeychainStatus status, const QByteArray& data) {
            if (!completion)
                return;
            if (status == errSecSuccess)
                completion(QString::fromUtf8(data), {});
            else if (status == errSecItemNotFound)
                completion({}, {});
            else
                completion({}, Error(QVRLoginErrorDomain, QVRLoginErrorKeychain));
        });
}

// Calls done whatever the status, so an entry that was already gone does not stall the login
// waiting on it.
void QVRLoginManager::deletePasswordForKey(const QString& key, Done done) {
    Keychain::defaultKeychain().deleteGenericPassword(key,
                                                      [done = std::move(done)](KeychainStatus) {
                                                          if (done)
                                                              done();
                                                      });
}
