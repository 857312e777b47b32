/*
 * Runs the login sheet in an active window against a fixture server, from its first appearance to
 * success, failure or cancelling. present() puts the form over a plain presenter, the tests type
 * or tap, and the outcome is read from the alert found among the window's widgets. On success the
 * block runs after the alert's button is pressed and the form dismissed. The settings, login and
 * error singletons and the cookies are shared by the whole process, so the fixture resets them
 * before and after each test. A test that presents again must first close the alert and the form
 * and flush deferred deletions.
 */
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRBackgroundPattern.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/Keyring.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Response = FixtureServer::Response;

const QString loginPath = QStringLiteral("/api/auth/login");

// Expected texts go through the same lookup as the form's own, so the tests hold in any language
// the table offers.
QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

// A delay keeps the login under way long enough to check or photograph the form while it is
// sending.
Response answer(const QByteArray& body, int delayMs = 0) {
    Response response = Response::json(body);
    response.delayMs = delayMs;
    return response;
}

const QByteArray loggedIn = R"({"ErrorCode":0,"Results":["monthly"]})";

// A screen to present from, on the app's background.
class Presenter : public ViewController {
public:
    void viewDidLoad() override {
        QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        QVRBackgroundPattern::setMainBackground(view(), orientation);
    }
};

// Holds the window, the server and the form, and finds the alert by searching widgets, since the
// form hands out no reference to it.
class LoginForm : public ::testing::Test {
protected:
    void SetUp() override {
        configure(QStringLiteral("http://signup.example/register"));
        QVRLoginManager::resetForTesting();
        QVRErrorHandler::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        user = Keyring::uniqueAccount(QStringLiteral("form"));
        presenter = new Presenter;
        window.setRootViewController(presenter);
        window.show();
        // Focus events (and so the fields' begin-editing) come to the active window only.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Alerts appear inside this window, which is why alertLabel() can find them among its
        // children.
        AlertView::setHostWindow(&window);
    }

    // Alerts are closed while their host window is still set, then the singletons are reset, and
    // deferred deletions run last so that no form outlives its test.
    void TearDown() override {
        for (const auto& alert : {QVRErrorHandler::sharedInstance()->errorAlertView()}) {
            if (alert && alert->isVisible())
                alert->dismissWithClickedButtonIndex(0);
        }
        // Some tests end with an alert still open. Clicking it may run the success block, which is
        // harmless here because the members it writes to are still alive.
        if (QAbstractButton* button = alertButton())
            button->click();
        AlertView::setHostWindow(nullptr);
        QVRLoginManager::resetForTesting();
        QVRErrorHandler::resetForTesting();
        QVRSettingsManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        deleteLater();
    }

    // Starts from fresh settings each time, so a registration address from an earlier call cannot
    // linger.
    void configure(const QString& registrationURL) {
        QVRSettingsManager::resetForTesting();
        QVariantMap document{{QStringLiteral("authenticationURL"), server.baseURL() + u'/'}};
        // Null and empty differ here: a null string leaves the key out of the document, while an
        // empty one is stored as an empty address.
        if (!registrationURL.isNull())
            document.insert(QStringLiteral("registrationURL"), registrationURL);
        QVRSettingsManager::sharedInstance()->applyDocument(document);
    }

    // Deletes at once what was marked with deleteLater(). Without this, a closed form would live
    // on until an event loop got round to it, and checks that it is gone would fail.
    static void deleteLater() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVRLoginView* present() {
        form = QVRLoginView::presentFrom(presenter, [this] {
            ++successes;
            // Noted inside the block, because afterwards it could no longer be told whether the
            // form was dismissed before or after the block ran.
            formGoneAtSuccess = presenter->presentedViewController() == nullptr;
        });
        return form;
    }

    // Sets the texts without moving the focus. Giving the password field the focus empties it, so
    // a test that wants the password kept must not focus that field afterwards.
    void fill(const QString& name, const QString& password) {
        form->usernameText()->setText(name);
        form->passwordText()->setText(password);
    }

    // The alert on screen, if any: its message and its first button.
    QLabel* alertLabel(const char* name) const {
        for (QLabel* label : window.findChildren<QLabel*>(QString::fromLatin1(name))) {
            // Hidden labels are passed over, so an alert that was dismissed but not yet deleted is
            // not taken for one on screen.
            if (label->isVisible())
                return label;
        }
        return nullptr;
    }
    // Empty when no alert is showing, so tests wait for an outcome by polling until this is
    // filled.
    QString alertMessage() const {
        QLabel* label = alertLabel("alertMessage");
        return label ? label->text() : QString();
    }
    QString alertTitle() const {
        QLabel* label = alertLabel("alertTitle");
        return label ? label->text() : QString();
    }
    // Searches just the panel that holds the message, so the form's own buttons in the same window
    // are not picked up. Gives null when there is no alert.
    QAbstractButton* alertButton() const {
        QLabel* label = alertLabel("alertMessage");
        QWidget* panel = label ? label->parentWidget() : nullptr;
        const auto buttons =
            panel ? panel->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
        return buttons.isEmpty() ? nullptr : buttons.first();
    }

    // The pointer is tested first because it turns null once the form is deleted.
    bool formShown() const { return form && presenter->presentedViewController() == form; }
    // Together with sending() this describes the form's two states. They are not opposites: a
    // half-switched form, say with one field still hidden, fails both.
    bool inputShown() const {
        return !form->usernameText()->isHidden() && !form->passwordText()->isHidden() &&
               !form->usernameBackground()->isHidden() && !form->passwordBackground()->isHidden() &&
               !form->loginButton()->isHidden() &&
               form->loginSpinnerActivityIndicator()->isHidden();
    }
    bool sending() const {
        return form->usernameText()->isHidden() && form->passwordText()->isHidden() &&
               form->loginButton()->isHidden() && !form->loginButton()->isEnabled() &&
               form->loginSpinnerActivityIndicator()->isAnimating() &&
               !form->loginSpinnerActivityIndicator()->isHidden();
    }
    int loginRequests() const { return int(server.requestsTo(loginPath).size()); }

    // An empty result from save() counts as a failure, so a picture that could not be written
    // fails the test.
    void shoot(const QString& name) {
        EXPECT_FALSE(Screenshot::save(window, QStringLiteral("login/") + name).isEmpty());
    }

    // Members are destroyed in reverse order, so the window and what it still shows go before the
    // server and the clock.
    ManualTimeSource clock;
    FixtureServer server;
    Window window;
    ViewController* presenter = nullptr;
    // Turns null by itself when the form is deleted, which lets tests check that the presentation
    // let go of it.
    QPointer<QVRLoginView> form;
    QString user;
    int successes = 0;
    bool formGoneAtSuccess = false;
};

} // namespace

TEST_F(LoginForm, TextsFieldsAndSizeAsTheSheetAppears) {
    present();
    ASSERT_TRUE(formShown()) << "presented at once, without animation";
    EXPECT_EQ(form->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    EXPECT_EQ(form->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);
    EXPECT_TRUE(presenter->isOnScreen());

    EXPECT_EQ(form->titleLabel()->text(), text("login_title"));
    EXPECT_EQ(form->messageLabel()->text(), text("login_message"));
    EXPECT_EQ(form->usernameText()->placeholder(), text("username"));
    EXPECT_EQ(form->passwordText()->placeholder(), text("password"));
    EXPECT_EQ(form->loginButton()->title(), text("login_button"));
    EXPECT_EQ(form->closeButton()->title(), text("close_button"));
    EXPECT_EQ(form->usernameText()->placeholderColor(), QColor(170, 170, 170));
    EXPECT_EQ(form->usernameText()->accessibleName(), text("username"));
    EXPECT_EQ(form->loginButton()->accessibleName(), text("login_button"));
    EXPECT_EQ(form->closeButton()->accessibleName(), text("close_button"));
    EXPECT_TRUE(form->passwordText()->isSecureTextEntry())
        << "the password is hidden from the start, before editing begins";
    EXPECT_FALSE(form->usernameText()->isSecureTextEntry());
    EXPECT_TRUE(inputShown());
    EXPECT_EQ(window.focusWidget(), form->usernameText()) << "the keyboard is in the user name";

    // The sheet keeps its 450 by 332 in both orientations and is merely centred anew.
    for (const QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        window.resize(size);
        EXPECT_EQ(form->preferredContentSize(), QSize(450, 332));
        const QWidget* container = form->view()->parentWidget();
        EXPECT_EQ(container->size(), QSize(450, 332)) << size.width();
        EXPECT_EQ(container->geometry().center(), window.presentationArea()->rect().center());
    }
}

TEST_F(LoginForm, TheSignUpTextByRegistrationAddress) {
    const struct {
        const char* address; // nullptr: the configuration has none
        const char* shown;
    } cases[] = {
        {"http://signup.example/register", "signup.example/register"},
        {"https://signup.example/register", "https://signup.example/register"},
        {"http://a.example/?next=http://b.example", "a.example/?next=b.example"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address ? c.address : "none");
        // Comes before present(), so that the new form is built with this round's address.
        configure(c.address ? QString::fromLatin1(c.address) : QString());
        present();
        const QString expected =
            formatString(text("signup_message %@"), {QString::fromLatin1(c.shown)});
        EXPECT_EQ(form->signUpLabel()->text(), expected);
        EXPECT_FALSE(form->signUpLabel()->text().contains(QStringLiteral("(null)")));
        form->btnCloseTapped();
        deleteLater();
    }
}

TEST_F(LoginForm, ReturnAndTabMoveThroughTheFieldsAndReturnLogsIn) {
    // The 200 ms keep the request open while sending() is checked after Return.
    server.on(loginPath, answer(loggedIn, 200));
    present();
    QTest::keyClicks(form->usernameText(), user);
    QTest::keyClick(form->usernameText(), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), form->passwordText()) << "Return moves to the password";
    EXPECT_EQ(loginRequests(), 0);

    QStringList visited;
    // From the password, four steps pass the two buttons and the user name and come back to the
    // password: a full circle, which also leaves the focus where the typing below needs it.
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        visited.append(window.focusWidget()->objectName());
    }
    EXPECT_EQ(visited, QStringList({"loginButton", "closeButton", "usernameText", "passwordText"}));

    QTest::keyClicks(form->passwordText(), QStringLiteral("secret-1"));
    QTest::keyClick(form->passwordText(), Qt::Key_Return);
    EXPECT_FALSE(form->passwordText()->hasFocus()) << "the keyboard goes";
    EXPECT_TRUE(sending());
    ASSERT_TRUE(waitFor([&] { return loginRequests() == 1; }));
    // The form body is decoded before comparing, since characters such as "@" travel
    // percent-encoded.
    const QUrlQuery sent = server.requestsTo(loginPath).first().form();
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), user);
    // Lets the login end before the test does; TearDown() then closes the alert.
    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }));
}

TEST_F(LoginForm, EditingThePasswordEmptiesItAndTheUserNameStays) {
    present();
    fill(user, QStringLiteral("typed before"));
    // Switched off so that the check below proves that beginning to edit turns it on again.
    form->passwordText()->setSecureTextEntry(false);
    // Tab moves the focus as a user would, which starts editing in the password field and empties
    // the text filled in above.
    QTest::keyClick(form->usernameText(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), form->passwordText());
    EXPECT_TRUE(form->passwordText()->text().isEmpty());
    EXPECT_TRUE(form->passwordText()->isSecureTextEntry());
    EXPECT_EQ(form->usernameText()->text(), user);
    form->usernameText()->setFocus();
    form->usernameText()->setText(QStringLiteral("changed"));
    EXPECT_EQ(form->usernameText()->text(), QStringLiteral("changed")) << "only the password";
}

TEST_F(LoginForm, EmptyTextsAreSentAsTheyAre) {
    server.on(loginPath, answer(R"({"ErrorCode":702})"));
    present();
    form->btnLoginTapped();
    ASSERT_TRUE(waitFor([&] { return loginRequests() == 1; }));
    const QUrlQuery sent = server.requestsTo(loginPath).first().form();
    // queryItemValue() gives an empty string for a missing item too, so hasQueryItem() is needed
    // to show that the empty fields were really sent.
    EXPECT_TRUE(sent.hasQueryItem(QStringLiteral("email")));
    EXPECT_TRUE(sent.queryItemValue(QStringLiteral("email")).isEmpty());
    EXPECT_TRUE(sent.hasQueryItem(QStringLiteral("password")));
    EXPECT_TRUE(sent.queryItemValue(QStringLiteral("password")).isEmpty());
    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }));
}

TEST_F(LoginForm, ASuccessIsConfirmedAndTheBlockRunsOnlyAfterTheAlertAndTheDismissal) {
    server.on(loginPath, answer(loggedIn, 200));
    present();
    fill(user, QStringLiteral("secret-1"));
    shoot(QStringLiteral("filled-landscape"));
    QTest::mouseClick(form->loginButton(), Qt::LeftButton);
    EXPECT_TRUE(sending());
    shoot(QStringLiteral("spinning-landscape"));

    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
    EXPECT_EQ(alertMessage(), text("login_successful"));
    EXPECT_TRUE(alertTitle().isEmpty());
    ASSERT_NE(alertButton(), nullptr);
    EXPECT_EQ(alertButton()->text(), text("ok_button"));
    EXPECT_TRUE(formShown());
    EXPECT_TRUE(inputShown()) << "the form is back to its input behind the alert";
    EXPECT_TRUE(form->loginButton()->isEnabled());
    EXPECT_EQ(successes, 0) << "not before the alert's button";
    shoot(QStringLiteral("success-alert-landscape"));

    // The alert holds the input: nothing reaches the form behind it.
    QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    QTest::mouseClick(form->loginButton(), Qt::LeftButton);
    QTest::keyClick(form->passwordText(), Qt::Key_Return);
    QTest::keyClick(form->view(), Qt::Key_Escape);
    spinEventLoop(50);
    EXPECT_TRUE(formShown());
    EXPECT_EQ(loginRequests(), 1);
    EXPECT_EQ(successes, 0);

    // The key goes to whichever widget has the focus, so this also shows that the alert took the
    // keyboard. The count is checked without waiting: the block runs within the key press.
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(formGoneAtSuccess) << "the form is dismissed first";
    EXPECT_FALSE(formShown());
    // Dismissing only marks the form for deletion; this carries it out so that the pointer can be
    // seen to turn null.
    deleteLater();
    EXPECT_FALSE(form) << "the presentation owned it";
    EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
}

TEST_F(LoginForm, FailuresGoToTheErrorHandlerAndTheFormStays) {
    const struct {
        const char* name;
        bool refused; // the account service cannot be reached
        const char* title;
        const char* message;
    } cases[] = {
        {"wrong password", false, "authentication_failed",
         "email_and_password_could_not_be_verified"},
        {"locked out", false, "authentication_failed", "account_locked_out"},
        {"no connection", true, "content_loading_failed", "cannot_reach_host"},
    };
    // The user name picks the answer: "locked" gets 709 and any other name 703, so one handler
    // serves both rejected cases.
    server.on(loginPath, [](const FixtureServer::Request& request) {
        const QString name = request.form().queryItemValue(QStringLiteral("email"));
        return answer(name == QStringLiteral("locked") ? R"({"ErrorCode":709})"
                                                       : R"({"ErrorCode":703})");
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Points the settings at a local port where no service is expected. Nothing sets them back
        // within the loop, so this case has to stay last.
        if (c.refused) {
            QVRSettingsManager::resetForTesting();
            QVRSettingsManager::sharedInstance()->applyDocument(
                {{QStringLiteral("authenticationURL"), QStringLiteral("http://127.0.0.1:9/")}});
        }
        present();
        // Among the case names just "locked out" starts with an "l", so it alone logs in as
        // "locked".
        const QString name =
            QString::fromLatin1(c.name).startsWith(u'l') ? QStringLiteral("locked") : user;
        fill(name, QStringLiteral("wrong"));
        form->btnLoginTapped();
        ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
        EXPECT_EQ(alertTitle(), text(c.title));
        EXPECT_EQ(alertMessage(), text(c.message));
        EXPECT_TRUE(formShown());
        EXPECT_TRUE(inputShown());
        EXPECT_TRUE(form->loginButton()->isEnabled());
        EXPECT_FALSE(form->isLoggingIn());
        EXPECT_EQ(form->usernameText()->text(), name) << "the fields as they were";
        EXPECT_EQ(form->passwordText()->text(), QStringLiteral("wrong"));
        if (!c.refused)
            shoot(QStringLiteral("error-alert-landscape"));
        alertButton()->click();
        EXPECT_TRUE(formShown()) << "the alert's button leaves the form for another try";
        EXPECT_EQ(successes, 0);
        // The form stays after a failure, so it must be closed here to free the presenter for the
        // next round.
        form->btnCloseTapped();
        deleteLater();
    }
}

TEST_F(LoginForm, ASecondTapWhileALoginRunsStartsNoSecondLogin) {
    // The 300 ms keep the first login running while the three further tries arrive: a direct call,
    // Return in the password field and a click on the button.
    server.on(loginPath, answer(R"({"ErrorCode":703})", 300));
    present();
    fill(user, QStringLiteral("wrong"));
    form->btnLoginTapped();
    form->btnLoginTapped();
    QTest::keyClick(form->passwordText(), Qt::Key_Return);
    QTest::mouseClick(form->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
    // Gives a wrongly started second request time to reach the server before the count is read.
    spinEventLoop(50);
    EXPECT_EQ(loginRequests(), 1);

    // Once it has ended, the next try goes out.
    alertButton()->click();
    form->btnLoginTapped();
    ASSERT_TRUE(waitFor([&] { return loginRequests() == 2; }));
    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
}

TEST_F(LoginForm, CloseAndEscapeDismissWithoutTheSuccessBlock) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "close button");
        present();
        int cancels = 0;
        bool goneAtCancel = false;
        // The block refers to this round's local variables, so the form must be closed and deleted
        // before the round ends, as the last lines of the loop do.
        form->setCancelBlock([&] {
            ++cancels;
            goneAtCancel = presenter->presentedViewController() == nullptr;
        });
        if (escape)
            QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(form->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(formShown());
        EXPECT_EQ(cancels, 1);
        EXPECT_TRUE(goneAtCancel);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(loginRequests(), 0);
        deleteLater();
    }
}

TEST_F(LoginForm, AnAnswerAfterTheFormWasClosedRunsNoPresenterCode) {
    // The delay makes sure the form is closed and deleted before the answer comes.
    server.on(loginPath, answer(loggedIn, 200));
    present();
    fill(user, QStringLiteral("secret-1"));
    form->btnLoginTapped();
    form->btnCloseTapped();
    deleteLater();
    ASSERT_FALSE(form);
    // The login is not cancelled along with the form: its success alert still appears, but the
    // button must not run the success block, whose presenter may have moved on.
    ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
    alertButton()->click();
    spinEventLoop(20);
    EXPECT_EQ(successes, 0);
}

TEST_F(LoginForm, ScreenshotsInBothOrientations) {
    server.on(loginPath, answer(R"({"ErrorCode":703})", 200));
    // Landscape comes first because it uses the window's starting size, and the size is not set
    // back after the portrait round.
    for (const char* orientation : {"landscape", "portrait"}) {
        const QString suffix = QStringLiteral("-") + QString::fromLatin1(orientation);
        if (suffix == u"-portrait")
            window.resize(768, 1024);
        present();
        shoot(QStringLiteral("empty") + suffix);
        fill(QStringLiteral("anna.monthly@example.com"), QStringLiteral("not-her-password"));
        // Focuses the user name, not the password, which would be emptied before the picture is
        // taken.
        form->usernameText()->setFocus();
        shoot(QStringLiteral("filled") + suffix);
        form->btnLoginTapped();
        shoot(QStringLiteral("spinning") + suffix);
        ASSERT_TRUE(waitFor([&] { return !alertMessage().isEmpty(); }, 20000));
        shoot(QStringLiteral("error-alert") + suffix);
        // The alert holds the input and would still be found as the outcome of the next round, so
        // it is closed before the form.
        alertButton()->click();
        form->btnCloseTapped();
        deleteLater();
    }
}
