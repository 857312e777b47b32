/*
 * Tests how a shared error handler turns an error, a type and two optional blocks into an alert on
 * screen: which texts and buttons it gets, which block a tap runs, and what happens when alerts
 * meet. Two kinds are involved, an error alert with blocks and a plain notice, each held by the
 * handler as its current one. Cases feed in an error, fetch the current alert, read it and click
 * its button. As the handler is shared, an alert left open influences the next error, so steps
 * that need a fresh alert close the old one first, and the fixture clears up between cases.
 */
#include "core/errors/QVRErrorHandler.h"

#include "core/account/QVRLoginErrorDomain.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/ui/AlertView.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString login = QVRLoginErrorDomain;
const QString url = NSURLErrorDomain;
const QString http = HTTPClientErrorDomain;
const QString player = MediaPlayerErrorDomain;
const QString cocoa = NSCocoaErrorDomain;

// Gives each case its own window as host for alerts and resets the shared handler both before and
// after it, so no alert or block carries over.
class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        window.show();
        AlertView::setHostWindow(&window);
        QVRErrorHandler::resetForTesting();
    }
    void TearDown() override {
        // Nothing stays on screen for the next case.
        for (const auto& alert : {handler().errorAlertView(), handler().notificationAlertView()}) {
            if (!alert || !alert->isVisible())
                continue;
            // Its blocks may refer to a finished case.
            alert->setWillDismissHandler({});
            alert->setDidDismissHandler({});
            alert->dismissWithClickedButtonIndex(0);
        }
        QVRErrorHandler::resetForTesting();
        // The window is a member and dies with the fixture right after this, so alerts must not
        // keep pointing at it.
        AlertView::setHostWindow(nullptr);
        spinEventLoop(0);
    }

    static QVRErrorHandler& handler() { return *QVRErrorHandler::sharedInstance(); }

    // Clicks the real button, so the test takes the same path as a user. The fatal assertions
    // return from tap only; the calling test goes on after a failed tap.
    static void tap(const std::shared_ptr<AlertView>& alert, int index) {
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->isVisible());
        QAbstractButton* button = alert->buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A null key stands for no text. Qt treats a null and an empty QString as equal, so a row with
    // nullptr accepts either; the notice test uses isNull() where the difference matters.
    static QString text(const char* key) { return key ? LocalizedString(key) : QString(); }

    QWidget window;
};

struct Row {
    // A plain int, cast on use, so the table can also hold a value such as 9 that gets no title or
    // message.
    int type;
    QString domain;
    qint64 code;
    const char* title;   // nullptr: none
    const char* message; // nullptr: none
    const char* button;
};

} // namespace

TEST_F(ErrorHandlerTest, TitleMessageAndButtonByTypeDomainAndCode) {
    // The same error reads differently by type. Code 710 of the account domain replaces the title
    // as well as the message for types 0 and 3, while type 1 ignores the account table, so 703
    // leaves its message empty there. HTTP error -1011 has no message for type 0, reads as a
    // missing connection for type 3 and as an unavailable stream for type 2. Code 2 means no valid
    // subscription for type 3 even in the Cocoa domain, yet in the account domain it gives the
    // unknown error for type 0.
    const Row rows[] = {
        // Authentication: the account table for the account's errors, else the network rule.
        {0, login, 1, "authentication_failed", "keychain_access_error", "cancel"},
        {0, login, 703, "authentication_failed", "email_and_password_could_not_be_verified",
         "cancel"},
        {0, login, 710, "account_suspended_title", "account_suspended", "cancel"},
        {0, login, 707, "authentication_failed", "unknown_error", "cancel"},
        {0, login, 2, "authentication_failed", "unknown_error", "cancel"},
        {0, url, -1004, "authentication_failed", "cannot_reach_host", "cancel"},
        {0, url, -1009, "authentication_failed", "not_connected_to_internet", "cancel"},
        {0, url, -1001, "authentication_failed", nullptr, "cancel"},
        {0, http, -1011, "authentication_failed", nullptr, "cancel"},
        // Content loading and general: the network rule only.
        {1, url, -1004, "content_loading_failed", "cannot_reach_host", "cancel"},
        {1, url, -1009, "content_loading_failed", "not_connected_to_internet", "cancel"},
        {1, cocoa, 3840, "content_loading_failed", nullptr, "cancel"},
        {1, login, 703, "content_loading_failed", nullptr, "cancel"},
        {4, url, -1009, "error", "not_connected_to_internet", "cancel"},
        {4, login, 2, "error", nullptr, "cancel"},
        // Subscription: its own rule, then the account table, then the network rule.
        {3, login, 2, "subscription_error", "no_valid_subscription", "OK"},
        {3, cocoa, 2, "subscription_error", "no_valid_subscription", "OK"},
        {3, http, -1011, "subscription_error", "not_connected_to_internet", "OK"},
        {3, url, -1009, "subscription_error", "not_connected_to_internet", "OK"},
        {3, url, -1004, "subscription_error", "cannot_reach_host", "OK"},
        {3, url, -1001, "subscription_error", nullptr, "OK"},
        {3, login, 710, "account_suspended_title", "account_suspended", "OK"},
        {3, login, 706, "subscription_error", "session_verification_failed", "OK"},
        {3, login, 707, "subscription_error", "unknown_error", "OK"},
        {3, login, 1, "subscription_error", "keychain_access_error", "OK"},
        // Player: by the media player's failure, or the network for failed transfers.
        {2, player, MediaPlayerErrorOperationNotValidInState, "playback_not_possible",
         "player_operation_not_possible", "Dismiss"},
        {2, player, MediaPlayerErrorInvalidStreamSelection, "playback_not_possible",
         "player_selection_not_possible", "Dismiss"},
        {2, player, MediaPlayerErrorManifestInvalid, "playback_failed", "player_stream_unreadable",
         "Dismiss"},
        {2, player, MediaPlayerErrorManifestUnsupported, "playback_failed",
         "player_stream_unsupported", "Dismiss"},
        {2, player, MediaPlayerErrorDecodingFailed, "playback_failed", "player_media_unreadable",
         "Dismiss"},
        {2, player, MediaPlayerErrorResourceUnavailable, "playback_failed",
         "player_stream_unavailable", "Dismiss"},
        {2, player, MediaPlayerErrorNoContent, "playback_failed", "player_no_content", "Dismiss"},
        {2, player, 99, "playback_failed", "player_error_unknown", "Dismiss"},
        {2, url, -1009, "playback_failed", "not_connected_to_internet", "Dismiss"},
        {2, http, -1011, "playback_failed", "player_stream_unavailable", "Dismiss"},
        {2, login, 6, "playback_failed", "player_error_unknown", "Dismiss"},
        // Any other type: no title and no message.
        {9, url, -1009, nullptr, nullptr, "cancel"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("type %1 %2 %3")
                         .arg(row.type)
                         .arg(row.domain)
                         .arg(row.code)
                         .toStdString());
        int cancels = 0;
        handler().handleError(Error(row.domain, row.code), QVRErrorType(row.type), nullptr,
                              [&] { ++cancels; });
        const std::shared_ptr<AlertView> alert = handler().errorAlertView();
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->title(), text(row.title));
        EXPECT_EQ(alert->message(), text(row.message));
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), text(row.button));
        // Closing the alert is required before the next row, since an error that arrives while one
        // is visible is dropped.
        tap(alert, 0);
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(ErrorHandlerTest, EveryTextItMayShowIsInTheStringTable) {
    const char* keys[] = {"retry",
                          "cancel",
                          "error",
                          "authentication_failed",
                          "content_loading_failed",
                          "subscription_error",
                          "account_suspended_title",
                          "playback_failed",
                          "playback_not_possible",
                          "cannot_reach_host",
                          "not_connected_to_internet",
                          "no_valid_subscription",
                          "keychain_access_error",
                          "unauthenticated_request",
                          "unrecognised_request",
                          "could_not_connect_to_authentication_provider",
                          "issue_with_authentication_provider",
                          "email_not_valid",
                          "email_and_password_could_not_be_verified",
                          "error_registering_session",
                          "error_creating_cookies",
                          "session_verification_failed",
                          "account_unverified",
                          "account_locked_out",
                          "account_suspended",
                          "email_registered_account_suspended",
                          "email_registered_password_reset_token_generated",
                          "token_format_is_invalid",
                          "token_is_invalid_or_expired",
                          "regostration_can_not_be_completed",
                          "password_reset_can_not_be_completed",
                          "user_does_not_exist",
                          "can_not_change_password",
                          "could_not_log_out",
                          "issue_with_email_provider",
                          "unknown_error",
                          "player_stream_unreadable",
                          "player_stream_unsupported",
                          "player_media_unreadable",
                          "player_stream_unavailable",
                          "player_no_content",
                          "player_operation_not_possible",
                          "player_selection_not_possible",
                          "player_error_unknown"};
    // LocalizedString is expected to hand back the key itself when the table has no entry, so a
    // text equal to its key counts as missing.
    for (const char* key : keys)
        EXPECT_NE(LocalizedString(key), QString::fromLatin1(key));

    // The whole account table, code by code.
    const std::pair<qint64, const char*> accountTable[] = {
        {600, "unauthenticated_request"},
        {601, "unrecognised_request"},
        {700, "could_not_connect_to_authentication_provider"},
        {701, "issue_with_authentication_provider"},
        {702, "email_not_valid"},
        {704, "error_registering_session"},
        {705, "error_creating_cookies"},
        {708, "account_unverified"},
        {709, "account_locked_out"},
        {711, "email_not_valid"},
        {712, "email_registered_account_suspended"},
        {713, "email_registered_password_reset_token_generated"},
        {714, "token_format_is_invalid"},
        {715, "token_is_invalid_or_expired"},
        {716, "regostration_can_not_be_completed"},
        {717, "password_reset_can_not_be_completed"},
        {718, "user_does_not_exist"},
        {719, "can_not_change_password"},
        {720, "could_not_log_out"},
        {801, "issue_with_email_provider"},
        {800, "unknown_error"},
    };
    // Codes 703, 706, 707 and 710, left out of this list, are covered by rows of the test above.
    // Codes 702 and 711 lead to the same text.
    for (const auto& [code, key] : accountTable) {
        // Even an empty cancel block gives the alert the button that tap presses at index 0.
        handler().handleError(Error(login, code), QVRErrorTypeAuthentication, nullptr, [] {});
        EXPECT_EQ(handler().errorAlertView()->message(), LocalizedString(key)) << code;
        tap(handler().errorAlertView(), 0);
    }
}

TEST_F(ErrorHandlerTest, ButtonsFollowTheBlocks) {
    QStringList calls;
    const auto recovery = [&] { calls << "recovery"; };
    const auto cancel = [&] { calls << "cancel"; };
    const Error error(url, -1009);

    handler().handleError(error, QVRErrorTypeContentLoading, recovery, cancel);
    std::shared_ptr<AlertView> alert = handler().errorAlertView();
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), LocalizedString("cancel"));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), LocalizedString("retry"));
    tap(alert, 1);
    EXPECT_EQ(calls, QStringList({"recovery"}));

    handler().handleError(error, QVRErrorTypeContentLoading, recovery, cancel);
    tap(handler().errorAlertView(), 0);
    EXPECT_EQ(calls, QStringList({"recovery", "cancel"}));

    // Button positions shift with the blocks: without a cancel block, retry moves from index 1 to
    // 0, so a fixed index does not identify an action.
    handler().handleError(error, QVRErrorTypeContentLoading, recovery, nullptr);
    alert = handler().errorAlertView();
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), LocalizedString("retry"));
    tap(alert, 0);
    EXPECT_EQ(calls, QStringList({"recovery", "cancel", "recovery"}));
}

// The block passed as cancel closes the player. Dismissing the alert for an operation not valid in
// the current state skips that block, so closes stays 0; dismissing the one for a decoding failure
// runs it and closes becomes 1.
TEST_F(ErrorHandlerTest, PlayerStaysOpenAfterAFailedOperation) {
    int closes = 0;
    const auto close = [&] { ++closes; };
    handler().handleError(Error(player, MediaPlayerErrorOperationNotValidInState),
                          QVRErrorTypePlayer, nullptr, close);
    tap(handler().errorAlertView(), 0);
    EXPECT_EQ(closes, 0);

    handler().handleError(Error(player, MediaPlayerErrorDecodingFailed), QVRErrorTypePlayer,
                          nullptr, close);
    tap(handler().errorAlertView(), 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(ErrorHandlerTest, ErrorWhileAnotherIsVisibleIsDroppedAndItsCancelRunsAtOnce) {
    QStringList calls;
    handler().handleError(Error(url, -1009), QVRErrorTypeContentLoading, nullptr,
                          [&] { calls << "first cancel"; });
    const std::shared_ptr<AlertView> first = handler().errorAlertView();

    // Dropping means no alert and no chance to retry, so the second recovery never runs; running
    // its cancel at once, before handleError returns, keeps the caller from waiting for an answer
    // that cannot come.
    handler().handleError(
        Error(login, 2), QVRErrorTypeSubscription, [&] { calls << "second recovery"; },
        [&] { calls << "second cancel"; });
    EXPECT_EQ(calls, QStringList({"second cancel"}));
    EXPECT_EQ(handler().errorAlertView(), first);
    EXPECT_TRUE(first->isVisible());

    // A dropped player error that would leave the player open does not close it either.
    handler().handleError(Error(player, MediaPlayerErrorOperationNotValidInState),
                          QVRErrorTypePlayer, nullptr, [&] { calls << "player close"; });
    EXPECT_EQ(calls, QStringList({"second cancel"}));

    tap(first, 0);
    EXPECT_EQ(calls, QStringList({"second cancel", "first cancel"}));

    // Once it is gone the next error has an alert of its own, also from inside a block.
    handler().handleError(Error(url, -1004), QVRErrorTypeGeneral, nullptr, [&] {
        calls << "third cancel";
        handler().handleError(Error(url, -1009), QVRErrorTypeGeneral, nullptr,
                              [&] { calls << "fourth cancel"; });
    });
    tap(handler().errorAlertView(), 0);
    // If the inner error had been dropped, its cancel would have run at once and "fourth cancel"
    // would be last.
    EXPECT_EQ(calls.last(), QStringLiteral("third cancel"));
    ASSERT_TRUE(handler().errorAlertView()->isVisible());
    // The message tells the two alerts apart: -1004 would read cannot_reach_host. This alert stays
    // open at the end, and the fixture clears its handlers because they refer to calls, which is
    // gone by then.
    EXPECT_EQ(handler().errorAlertView()->message(), LocalizedString("not_connected_to_internet"));
}

TEST_F(ErrorHandlerTest, ErrorAlertWaitsBehindANotice) {
    handler().notifyAboutError(Error(url, -1009), QVRErrorTypeGeneral);
    const std::shared_ptr<AlertView> notice = handler().notificationAlertView();
    ASSERT_TRUE(notice && notice->isVisible());

    QStringList calls;
    // The alert is created at once but stays hidden while the notice is up. A hidden alert gives
    // way to a later error, the reverse of a visible one, which keeps its place and has the later
    // error dropped.
    handler().handleError(Error(url, -1004), QVRErrorTypeContentLoading, nullptr,
                          [&] { calls << "earlier cancel"; });
    // Holding the pointer keeps the replaced alert alive, so it can be compared with its successor
    // and checked for visibility later.
    const std::shared_ptr<AlertView> earlier = handler().errorAlertView();
    EXPECT_FALSE(earlier->isVisible());
    handler().handleError(Error(login, 703), QVRErrorTypeAuthentication, nullptr,
                          [&] { calls << "later cancel"; });
    const std::shared_ptr<AlertView> later = handler().errorAlertView();
    EXPECT_NE(later, earlier);
    // Only the later one waits; the earlier's caller is told at once.
    EXPECT_EQ(calls, QStringList({"earlier cancel"}));

    // Closing the notice is what brings up the waiting alert. The replaced one stays hidden, and
    // its cancel is not run a second time.
    tap(notice, 0);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(earlier->isVisible());
    EXPECT_TRUE(later->isVisible());
    tap(later, 0);
    EXPECT_EQ(calls, QStringList({"earlier cancel", "later cancel"}));
}

TEST_F(ErrorHandlerTest, Notices) {
    handler().notifyAboutError(Error(url, -1009), QVRErrorTypeGeneral);
    std::shared_ptr<AlertView> notice = handler().notificationAlertView();
    EXPECT_EQ(notice->title(), LocalizedString("error"));
    EXPECT_EQ(notice->message(), LocalizedString("not_connected_to_internet"));
    ASSERT_EQ(notice->numberOfButtons(), 1);
    EXPECT_EQ(notice->buttonTitleAtIndex(0), LocalizedString("OK"));

    // One at a time.
    handler().notifyAboutError(Error(url, -1004), QVRErrorTypeGeneral);
    EXPECT_EQ(handler().notificationAlertView(), notice);
    tap(notice, 0);

    // A subscription notice comes up without any text, although handleError gives the same error a
    // title and a message. Here isNull() is meant strictly: an empty string would not pass.
    handler().notifyAboutError(Error(url, -1009), QVRErrorTypeSubscription);
    notice = handler().notificationAlertView();
    EXPECT_TRUE(notice->title().isNull());
    EXPECT_TRUE(notice->message().isNull());
    EXPECT_TRUE(notice->isVisible());
    tap(notice, 0);

    // A notice over a visible error alert leaves that alert as it is.
    int cancels = 0;
    handler().handleError(Error(url, -1009), QVRErrorTypeGeneral, nullptr, [&] { ++cancels; });
    // Notices do not wait the way error alerts do: this one shows over the alert at once, which
    // tap confirms by requiring it to be visible.
    handler().notifyAboutError(Error(url, -1009), QVRErrorTypeGeneral);
    tap(handler().notificationAlertView(), 0);
    EXPECT_TRUE(handler().errorAlertView()->isVisible());
    EXPECT_EQ(cancels, 0);
}
