#pragma once

#include "core/account/QVRLoginErrorDomain.h"
#include "core/account/QVRSubscriptionType.h"
#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Timer;

// The user's subscription account: login, the session heartbeat, the subscription check before
// playback and logout, against the account service of the configuration. The user name is kept in
// the user defaults and the password in the keychain, nowhere else, and only the last account's
// (a login as another account removes the previous one's item); the session is the account
// service's "qvrid" cookie in the shared cookie storage.
//
// The keychain answers asynchronously, so a login completes once its password is stored; every
// step keeps its order. Blocks run on the main thread; use the manager from there only.
class QVRLoginManager : public std::enable_shared_from_this<QVRLoginManager> {
public:
    using Success = std::function<void()>;
    using Failure = std::function<void(const Error& error)>;
    using Done = std::function<void()>;
    using PasswordCompletion = std::function<void(const QString& password, const Error& error)>;

    static QVRLoginManager* sharedInstance();
    static void resetForTesting();

    void requestAuthenticationWithUserName(const QString& userName, const QString& password,
                                           Success success, Failure failure);
    // Success: the account has a subscription. Without one the session is first renewed with the
    // stored account, then the failure is code 2 (or why that login failed).
    void requestSubscriptionTypeOnSuccess(Success success, Failure failure);
    // Does nothing, and calls neither block, when the user is not logged in.
    void sendLogOutCallOnSuccess(Success success, Failure failure);

    // Cookies of the account service count as logged in (and arm the heartbeat if none is
    // pending); without an account service nobody is logged in.
    bool isUserLoggedIn();
    void setUserLoggedIn(bool loggedIn) { m_userLoggedIn = loggedIn; }
    QVRSubscriptionType userSubscriptionType() const;

    // At most one heartbeat is pending; each firing arms the next before it asks the service.
    void setUpHeartBeatTimer();
    void removeHeartBeatTimer();
    void sendHeartBeatAPICall();
    const std::shared_ptr<Timer>& heartBeatTimer() const { return m_heartBeatTimer; }

    // The keychain item of a user name. Each completion runs once, later, on the main thread.
    // Saving fails silently; reading gives no password and no error for a missing item, and
    // a keychain error (code 1) when the keychain cannot be read.
    void savePassword(const QString& password, const QString& key, Done done = {});
    void getPasswordForKey(const QString& key, PasswordCompletion completion);
    void deletePasswordForKey(const QString& key, Done done = {});

    // The account service hears passwords and session tokens: https, or plain http to this
    // machine only (the demo service). Every request goes to such an address or fails unsent.
    static bool isSafeAccountServiceURL(const QUrl& url);

    static inline const QString userAccountNameKey = QStringLiteral("user_account_name");
    static inline const QString userSubscriptionTypeKey = QStringLiteral("user_subscription_type");
    static inline const QByteArray sessionCookieName = QByteArrayLiteral("qvrid");

private:
    QVRLoginManager() = default;

    // The request of one operation; nothing, and why, when its address is not safe.
    std::optional<URLRequest> accountRequest(const QString& method, const QString& path,
                                             const QVariantMap& form, bool withSession,
                                             Error* refused) const;
    void didLogIn(const QString& userName, const QString& password, const QVariant& firstResult,
                  const Success& success);
    void finishLogIn(const QString& userName, const QVariant& firstResult, const Success& success);
    void logInAgainSilently(const Failure& failure);
    void endSession();

    bool m_userLoggedIn = false;
    std::shared_ptr<Timer> m_heartBeatTimer;
};
