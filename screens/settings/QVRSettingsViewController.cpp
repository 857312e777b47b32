/*
 * Shows the login state and offers one button that logs in or out. Each appearance sets the texts
 * from the login manager and turns the button on. A tap turns it off and then either logs out or
 * validates the settings and, if that succeeds, presents the login form. The callbacks hold the
 * screen by a QPointer and do nothing once it is gone. They report every outcome through
 * didDataLoadingFailWithError, with a default Error for success.
 */
#include "screens/settings/QVRSettingsViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/SplitViewController.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRPrimaryButton.h"

namespace {

using Attribute = LayoutAttribute;

// The state text and the button, a little above the middle of the column.
constexpr double stateWidth = 440;
// The text ends 48 above the middle. The button's top lies at 24 - 48 = -24, so 24 above the
// middle and 24 below the text: in a column 600 high the text ends at 252 and the button starts at
// 276.
constexpr double stateRaise = 48;
constexpr double buttonGap = 24;

QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

} // namespace

QVRSettingsViewController::QVRSettingsViewController(QObject* parent)
    : QVRBaseViewController(parent) {}

QWidget* QVRSettingsViewController::loadView() {
    auto* screen = new View;

    auto* state = new Label(screen);
    state->setObjectName(QStringLiteral("lblLogInOutState"));
    state->setFont(UIFontQVR::systemFontOfSize(18));
    state->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    state->setTextAlignment(Qt::AlignHCenter);
    // Zero lifts the limit on lines. A long message wraps within the fixed width and, as just its
    // bottom edge is pinned, grows upward and away from the button.
    state->setNumberOfLines(0);
    m_lblLogInOutState = state;

    auto* button = new QVRPrimaryButton(screen);
    button->setObjectName(QStringLiteral("logInOutButton"));
    connect(button, &Button::tapped, this, [this] { btnLogInOutTapped(); });
    m_logInOutButton = button;
    return screen;
}

void QVRSettingsViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setScreenName(QStringLiteral("Settings Screen"));
    setTitle(text("account"));
    if (SplitViewController* split = splitViewController())
        split->setDelegate(this);

    QWidget* screen = view();
    if (AnchorLayout* layout = AnchorLayout::forView(screen)) {
        const auto pin = [](QWidget* item, Attribute attribute, QWidget* to, Attribute toAttribute,
                            double constant) {
            return LayoutConstraint::constraintWithItem(item, attribute, to, toAttribute, 1.0,
                                                        constant);
        };
        const QSize buttonSize = QVRPrimaryButton::buttonSize;
        layout->addConstraints({
            pin(m_lblLogInOutState, Attribute::CenterX, screen, Attribute::CenterX, 0),
            pin(m_lblLogInOutState, Attribute::Bottom, screen, Attribute::CenterY, -stateRaise),
            LayoutConstraint::constraintWithItem(m_lblLogInOutState, Attribute::Width, stateWidth),
            pin(m_logInOutButton, Attribute::CenterX, screen, Attribute::CenterX, 0),
            pin(m_logInOutButton, Attribute::Top, screen, Attribute::CenterY,
                buttonGap - stateRaise),
            LayoutConstraint::constraintWithItem(m_logInOutButton, Attribute::Width,
                                                 buttonSize.width()),
            LayoutConstraint::constraintWithItem(m_logInOutButton, Attribute::Height,
                                                 buttonSize.height()),
        });
    }
}

void QVRSettingsViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    // A failed settings check leaves the button off and may leave this flag set. Both are reset
    // here, so that an earlier attempt cannot pull the keyboard focus to the button later.
    m_buttonHadFocus = false;
    m_logInOutButton->setEnabled(true);
    if (QVRLoginManager::sharedInstance()->isUserLoggedIn())
        showLoggedInTexts();
    else
        showLoggedOutTexts();
    didDataLoadingFailWithError(Error());
}

// Called by the split view, whose delegate this screen becomes in viewDidLoad. The answer is the
// same for each controller and orientation, so the menu column stays beside the screen when the
// device is upright too.
bool QVRSettingsViewController::shouldHideViewController(SplitViewController&, ViewController*,
                                                         InterfaceOrientation) {
    return false;
}

void QVRSettingsViewController::showLoggedOutTexts() {
    m_logInOutButton->setTitle(text("login_title"));
    m_lblLogInOutState->setText(text("login_message"));
}

void QVRSettingsViewController::showLoggedInTexts() {
    m_logInOutButton->setTitle(text("logout_title"));
    // Read from the defaults at each call, so a new account's name has to be stored there before
    // the login form's success block runs.
    const QVariant name =
        UserDefaults::standardUserDefaults().objectForKey(QVRLoginManager::userAccountNameKey);
    if (name.isValid() && !name.isNull())
        m_lblLogInOutState->setText(formatString(text("logout_message"), {name.toString()}));
}

void QVRSettingsViewController::btnLogInOutTapped() {
    // Disabling hands the focus on; it comes back when the button does.
    m_buttonHadFocus = m_logInOutButton->hasFocus();
    m_logInOutButton->setEnabled(false);
    // The direction is decided from the state at the moment of the tap, not from the title the
    // button happens to show.
    if (QVRLoginManager::sharedInstance()->isUserLoggedIn()) {
        logOut();
        return;
    }
    const QPointer<QVRSettingsViewController> screen = this;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [screen] {
            if (screen)
                screen->presentLoginForm();
        },
        [screen](const Error& error) {
            // The button stays off until the screen appears again.
            if (screen)
                screen->didDataLoadingFailWithError(error);
        });
}

void QVRSettingsViewController::logOut() {
    const QPointer<QVRSettingsViewController> screen = this;
    // Both outcomes turn the button on again. After a failure the logged-in texts stay, so the
    // next tap tries the logout once more.
    QVRLoginManager::sharedInstance()->sendLogOutCallOnSuccess(
        [screen] {
            if (!screen)
                return;
            screen->didDataLoadingFailWithError(Error());
            screen->showLoggedOutTexts();
            screen->enableButton();
        },
        [screen](const Error& error) {
            if (!screen)
                return;
            screen->didDataLoadingFailWithError(error);
            screen->enableButton();
        });
}

void QVRSettingsViewController::presentLoginForm() {
    // On again before the form shows, so the form hands the focus back to it when it goes.
    enableButton();
    const QPointer<QVRSettingsViewController> screen = this;
    // The returned form is not kept, as its presentation owns it. No cancel block is set: closing
    // the form without a login leaves this screen's texts as they are.
    QVRLoginView::presentFrom(this, [screen] {
        if (!screen)
            return;
        screen->didDataLoadingFailWithError(Error());
        screen->showLoggedInTexts();
    });
}

void QVRSettingsViewController::enableButton() {
    // Has to come before setFocus, since Qt gives no focus to a disabled widget.
    m_logInOutButton->setEnabled(true);
    if (m_buttonHadFocus && m_logInOutButton->isVisible())
        m_logInOutButton->setFocus(Qt::OtherFocusReason);
    // Cleared whether or not the focus was restored, so one tap gives it back at most once.
    m_buttonHadFocus = false;
}
