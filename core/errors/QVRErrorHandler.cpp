/*
 * Chooses string-table keys from an error's type, domain and code, and shows the result as an
 * alert. keysFor applies the rule for the type; handleError turns the keys into text and decides
 * whether the alert is shown, dropped or held back. notifyAboutError shows simpler notices, and
 * while one is visible handleError parks its own alert until showWaitingErrorAlert brings it up at
 * dismissal. All of this state lives in one shared handler.
 */
#include "core/errors/QVRErrorHandler.h"

#include "core/account/QVRLoginErrorDomain.h"
#include "core/ui/UIAlertViewQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/ui/AlertView.h"

#include <QHash>

namespace {

// Keys of the string table; a null key shows nothing.
struct AlertKeys {
    QString title;
    QString message;
    QString cancel = QStringLiteral("cancel");
    // Set only by applyPlayerRule; it makes handleError put an empty action in place of the
    // caller's cancel block.
    bool leavesPlayerOpen = false;
};

// Gives a null key for every error it does not know, which callers read as "no network message".
// The domain is tested first because a code has meaning only within its domain.
QString networkRule(const Error& error) {
    if (error.domain() != NSURLErrorDomain)
        return {};
    if (error.code() == NSURLErrorCannotConnectToHost)
        return QStringLiteral("cannot_reach_host");
    if (error.code() == NSURLErrorNotConnectedToInternet)
        return QStringLiteral("not_connected_to_internet");
    return {};
}

QString accountMessage(qint64 code) {
    static const QHash<qint64, QString> messages{
        {QVRLoginErrorKeychain, QStringLiteral("keychain_access_error")},
        {600, QStringLiteral("unauthenticated_request")},
        {601, QStringLiteral("unrecognised_request")},
        {700, QStringLiteral("could_not_connect_to_authentication_provider")},
        {701, QStringLiteral("issue_with_authentication_provider")},
        {702, QStringLiteral("email_not_valid")},
        {703, QStringLiteral("email_and_password_could_not_be_verified")},
        {704, QStringLiteral("error_registering_session")},
        {705, QStringLiteral("error_creating_cookies")},
        {706, QStringLiteral("session_verification_failed")},
        {708, QStringLiteral("account_unverified")},
        {709, QStringLiteral("account_locked_out")},
        {710, QStringLiteral("account_suspended")},
        {711, QStringLiteral("email_not_valid")},
        {712, QStringLiteral("email_registered_account_suspended")},
        {713, QStringLiteral("email_registered_password_reset_token_generated")},
        {714, QStringLiteral("token_format_is_invalid")},
        {715, QStringLiteral("token_is_invalid_or_expired")},
        {716, QStringLiteral("regostration_can_not_be_completed")},
        {717, QStringLiteral("password_reset_can_not_be_completed")},
        {718, QStringLiteral("user_does_not_exist")},
        {719, QStringLiteral("can_not_change_password")},
        {720, QStringLiteral("could_not_log_out")},
        {801, QStringLiteral("issue_with_email_provider")},
    };
    // A code without a row still gets a message, so the result is never null. Codes may share one:
    // 702 and 711 both give "email_not_valid".
    return messages.value(code, QStringLiteral("unknown_error"));
}

// The account table decides the message, and a suspended account has a title of its own.
void applyAccountTable(const Error& error, AlertKeys& keys) {
    // This may replace the title, so callers set theirs first: a subscription error with login
    // code 710 starts as "subscription_error" and ends as "account_suspended_title".
    keys.message = accountMessage(error.code());
    if (error.code() == 710)
        keys.title = QStringLiteral("account_suspended_title");
}

void applySubscriptionRule(const Error& error, AlertKeys& keys) {
    if (error.code() == QVRLoginErrorNoValidSubscription)
        keys.message = QStringLiteral("no_valid_subscription");
    else if (error.code() == NSURLErrorBadServerResponse ||
             error.code() == NSURLErrorNotConnectedToInternet)
        keys.message = QStringLiteral("not_connected_to_internet");
    // The account table answers every code, so it is asked only when the tests above found
    // nothing; otherwise its "unknown_error" would hide "no_valid_subscription".
    if (keys.message.isNull() && error.domain() == QVRLoginErrorDomain) {
        applyAccountTable(error, keys);
        return;
    }
    // A known network error has the last word, but a null result keeps the message chosen above,
    // as with NSURLErrorBadServerResponse.
    const QString network = networkRule(error);
    if (!network.isNull())
        keys.message = network;
}

QString playerMessage(const Error& error) {
    if (error.domain() == MediaPlayerErrorDomain) {
        switch (error.code()) {
        case MediaPlayerErrorManifestInvalid:
            return QStringLiteral("player_stream_unreadable");
        case MediaPlayerErrorManifestUnsupported:
            return QStringLiteral("player_stream_unsupported");
        case MediaPlayerErrorDecodingFailed:
            return QStringLiteral("player_media_unreadable");
        case MediaPlayerErrorResourceUnavailable:
            return QStringLiteral("player_stream_unavailable");
        case MediaPlayerErrorNoContent:
            return QStringLiteral("player_no_content");
        case MediaPlayerErrorOperationNotValidInState:
            return QStringLiteral("player_operation_not_possible");
        case MediaPlayerErrorInvalidStreamSelection:
            return QStringLiteral("player_selection_not_possible");
        default:
            return QStringLiteral("player_error_unknown");
        }
    }
    // The precise network messages go before the general one below: an unreachable host gives
    // "cannot_reach_host", while other URL or HTTP errors give "player_stream_unavailable".
    const QString network = networkRule(error);
    if (!network.isNull())
        return network;
    // A manifest or fragment that could not be fetched.
    if (error.domain() == NSURLErrorDomain || error.domain() == HTTPClientErrorDomain)
        return QStringLiteral("player_stream_unavailable");
    return QStringLiteral("player_error_unknown");
}

void applyPlayerRule(const Error& error, AlertKeys& keys) {
    keys.cancel = QStringLiteral("Dismiss");
    // These two codes reject a single operation and not the playback itself, so they get the
    // milder title and a cancel button without effect.
    keys.leavesPlayerOpen = error.domain() == MediaPlayerErrorDomain &&
                            (error.code() == MediaPlayerErrorOperationNotValidInState ||
                             error.code() == MediaPlayerErrorInvalidStreamSelection);
    keys.title = keys.leavesPlayerOpen ? QStringLiteral("playback_not_possible")
                                       : QStringLiteral("playback_failed");
    keys.message = playerMessage(error);
}

AlertKeys keysFor(const Error& error, QVRErrorType type) {
    AlertKeys keys;
    switch (type) {
    case QVRErrorTypeAuthentication:
        keys.title = QStringLiteral("authentication_failed");
        if (error.domain() == QVRLoginErrorDomain)
            applyAccountTable(error, keys);
        else
            keys.message = networkRule(error);
        break;
    case QVRErrorTypeContentLoading:
        keys.title = QStringLiteral("content_loading_failed");
        keys.message = networkRule(error);
        break;
    case QVRErrorTypePlayer:
        applyPlayerRule(error, keys);
        break;
    case QVRErrorTypeSubscription:
        keys.title = QStringLiteral("subscription_error");
        keys.cancel = QStringLiteral("OK");
        applySubscriptionRule(error, keys);
        break;
    case QVRErrorTypeGeneral:
        keys.title = QStringLiteral("error");
        keys.message = networkRule(error);
        break;
    }
    return keys;
}

// A null key skips the lookup and stays a null string, so a rule that found no message can be
// passed on as it is.
QString text(const QString& key) {
    return key.isNull() ? QString() : LocalizedString(key);
}

// Returned by reference so that sharedInstance and resetForTesting replace the same pointer.
std::shared_ptr<QVRErrorHandler>& instance() {
    static std::shared_ptr<QVRErrorHandler> handler;
    return handler;
}

} // namespace

QVRErrorHandler* QVRErrorHandler::sharedInstance() {
    std::shared_ptr<QVRErrorHandler>& handler = instance();
    // The constructor is private, so make_shared cannot reach it. The handler must still be owned
    // by a shared pointer, because handleError calls weak_from_this.
    if (!handler)
        handler.reset(new QVRErrorHandler);
    return handler.get();
}

void QVRErrorHandler::resetForTesting() {
    // Replaces the handler at once, so a pointer taken earlier from sharedInstance must be fetched
    // again.
    instance().reset(new QVRErrorHandler);
}

void QVRErrorHandler::handleError(const Error& error, QVRErrorType type, Block recoveryBlock,
                                  Block cancelBlock) {
    const AlertKeys keys = keysFor(error, type);
    // The player screen stays open after a failed operation: its cancel button does nothing.
    const Block cancelAction = keys.leavesPlayerOpen && cancelBlock ? Block([] {}) : cancelBlock;

    // A parked alert has not been shown and is not visible, so it passes this test and is dealt
    // with by the flag below.
    if (m_errorAlertView && m_errorAlertView->isVisible()) {
        // Dropped; the caller learns of it as if the alert had been cancelled.
        if (cancelAction)
            cancelAction();
        return;
    }
    if (m_errorAlertWaiting) {
        // The waiting alert gives way to this one, and its caller learns of it the same way.
        m_errorAlertWaiting = false;
        // The flag and the stored block are cleared before the block runs, so a callback that
        // reports another error finds nothing waiting and cannot run the same block twice.
        if (const Block superseded = std::exchange(m_waitingCancel, {}))
            superseded();
    }

    // A missing block gives a null title. The cancel title depends on the caller's block and not
    // on cancelAction, so a player alert whose cancel does nothing still has its button.
    const QString retryTitle = recoveryBlock ? LocalizedString(QStringLiteral("retry")) : QString();
    const QString cancelTitle = cancelBlock ? LocalizedString(keys.cancel) : QString();
    m_errorAlertView =
        UIAlertViewQVR::alertViewWithTitle(text(keys.title), text(keys.message), retryTitle,
                                           cancelTitle, std::move(recoveryBlock), cancelAction);

    if (m_notificationAlertView && m_notificationAlertView->isVisible()) {
        m_errorAlertWaiting = true;
        m_waitingCancel = cancelAction;
        // The hook may outlive this handler, for instance after resetForTesting, so it holds a
        // weak pointer and does nothing once the handler is gone.
        const std::weak_ptr<QVRErrorHandler> weak = weak_from_this();
        UIAlertViewQVR::addDissmissBlock(*m_notificationAlertView, [weak] {
            if (const std::shared_ptr<QVRErrorHandler> self = weak.lock())
                self->showWaitingErrorAlert();
        });
        return;
    }
    m_errorAlertView->show();
}

void QVRErrorHandler::showWaitingErrorAlert() {
    // A hook that runs after the alert was already shown, or after it was superseded and its flag
    // cleared, ends here.
    if (!m_errorAlertWaiting)
        return;
    m_errorAlertWaiting = false;
    // From now on the visible alert's own cancel button runs the action; keeping the block here
    // could let a later error run it as well.
    m_waitingCancel = {};
    if (m_errorAlertView)
        m_errorAlertView->show();
}

void QVRErrorHandler::notifyAboutError(const Error& error, QVRErrorType type) {
    // A second notice is dropped while one is visible, which also keeps the notice that a parked
    // error alert is waiting on from being replaced.
    if (m_notificationAlertView && m_notificationAlertView->isVisible())
        return;
    QString title;
    QString message;
    if (type == QVRErrorTypeGeneral) {
        title = LocalizedString(QStringLiteral("error"));
        message = text(networkRule(error));
    }
    m_notificationAlertView =
        AlertView::alertViewWithTitle(title, message, LocalizedString(QStringLiteral("OK")));
    m_notificationAlertView->show();
}
