/*
 * Shows a login form, sends the typed name and password to the login manager and reports the
 * outcome. presentFrom creates the form and stores the success block; loadView builds the parts at
 * fixed frames and viewDidLoad fills in texts and field handlers. During a login m_loggingIn
 * blocks a second one, and the inputs give way to a spinner. Success shows an alert whose button
 * dismisses the form and then runs the success block; a failure goes to the error handler and
 * makes the form usable again. The result handlers take a QPointer, since the form may be closed
 * before the answer comes.
 */
#include "screens/login/QVRLoginView.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "core/ui/UIAlertViewQVR.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Images.h"
#include "platform/ui/NavigationController.h"
#include "screens/views/QVRSheet.h"

namespace {

// Where the parts sit in the 450 x 332 form.
constexpr QRect closeFrame{362, 14, 72, 28};
// Centred, with 24 free on both sides, so its right end overlaps the close button's frame. The
// button is created later and therefore lies above the label, where it gets the clicks.
constexpr QRect titleFrame{24, 20, 402, 36};
constexpr QRect messageFrame{40, 60, 370, 40};
// The two fields and the login button share x and width: 65 + 320 + 65 = 450. The spinner is
// centred on the area from this frame to loginFrame, so moving either moves the spinner.
constexpr QRect usernameFrame{65, 112, 320, 44};
constexpr QRect passwordFrame{65, 164, 320, 44};
constexpr QRect loginFrame{65, 220, 320, 44};
constexpr QRect signUpFrame{24, 278, 402, 40};
// Keeps the text off the edges of the background picture, which has the full frame.
constexpr int fieldInset = 14;
constexpr qreal formCornerRadius = 8;

// The platform's light grey.
const QColor placeholderGrey = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);

QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

// A field that was never typed in holds no text at all; it is sent as the empty text.
QString typed(const TextField& field) {
    const QString value = field.text();
    return value.isNull() ? QStringLiteral("") : value;
}

Label* makeLabel(QWidget* parent, const char* name, const QRect& frame, const QFont& font,
                 const QColor& color, int lines) {
    auto* label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setNumberOfLines(lines);
    return label;
}

ImageView* makeFieldBackground(QWidget* parent, const char* name, const QRect& frame) {
    auto* background = new ImageView(parent);
    background->setObjectName(QString::fromLatin1(name));
    background->setGeometry(frame);
    background->setImageNamed(QStringLiteral("bg_login_field"));
    return background;
}

TextField* makeField(QWidget* parent, const char* name, const QRect& frame) {
    auto* field = new TextField(parent);
    field->setObjectName(QString::fromLatin1(name));
    // Narrower than its background by the inset on each side: a frame at x 65 and 320 wide gives a
    // field at x 79 and 292 wide. The height stays the same.
    field->setGeometry(frame.adjusted(fieldInset, 0, -fieldInset, 0));
    field->setFont(UIFontQVR::systemFontOfSize(16));
    field->setTextColor(UIColorQVR::tabBarSelectedTextColor());
    return field;
}

} // namespace

QVRLoginView::QVRLoginView(QObject* parent)
    : ViewController(parent) {
    setObjectName(QStringLiteral("QVRLoginView"));
}

// Without a presenter no form is made and the success block is dropped, so callers must expect
// null.
QVRLoginView* QVRLoginView::presentFrom(ViewController* presenter, Block successBlock) {
    if (!presenter)
        return nullptr;
    auto* form = new QVRLoginView;
    QVRSheet::present(presenter, form);
    // Read only after a login, so setting it after the presentation is in time.
    form->setSuccessBlock(std::move(successBlock));
    return form;
}

QWidget* QVRLoginView::loadView() {
    auto* form = new View;
    // Holds the keyboard while the fields are hidden, so Escape still reaches the sheet.
    form->setFocusPolicy(Qt::ClickFocus);
    auto* container = new View(form);
    container->setObjectName(QStringLiteral("loginContainer"));
    container->setGeometry(QRect(QPoint(0, 0), formSize));
    container->setBackgroundColor(UIColorQVR::QVRSettingsBackgroundColor());
    container->setCornerRadius(formCornerRadius);
    // Child widgets inherit the palette, so this Highlight colour reaches the fields and buttons
    // that do not set their own.
    QPalette palette = container->palette();
    palette.setColor(QPalette::Highlight, UIColorQVR::QVRSignupLinkColor());
    container->setPalette(palette);
    m_loginContainer = container;

    m_titleLabel = makeLabel(container, "titleLabel", titleFrame,
                             UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 24),
                             UIColorQVR::tabBarSelectedTextColor(), 1);
    m_messageLabel =
        makeLabel(container, "messageLabel", messageFrame, UIFontQVR::systemFontOfSize(14),
                  UIColorQVR::contentSliderTitleTextColor(), 2);
    m_signUpLabel =
        makeLabel(container, "signUpLabel", signUpFrame, UIFontQVR::systemFontOfSize(13),
                  UIColorQVR::contentSliderSubtitleTextColor(), 2);

    // Each background is created before its field, because later siblings are stacked on top in
    // Qt; the other way round the picture would cover the text.
    m_usernameBackground = makeFieldBackground(container, "usernameBackground", usernameFrame);
    m_usernameText = makeField(container, "usernameText", usernameFrame);
    m_usernameText->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                        Qt::ImhNoPredictiveText);
    m_passwordBackground = makeFieldBackground(container, "passwordBackground", passwordFrame);
    m_passwordText = makeField(container, "passwordText", passwordFrame);
    // Hidden from the first character on, not only once editing has begun.
    m_passwordText->setSecureTextEntry(true);

    auto* login = new Button(container);
    login->setObjectName(QStringLiteral("loginButton"));
    login->setGeometry(loginFrame);
    login->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 16));
    login->setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login")));
    login->setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login_pressed")),
                              ControlState::Highlighted);
    login->setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    // Overrides the Highlight colour the button would otherwise inherit from the container.
    QPalette onRed = login->palette();
    onRed.setColor(QPalette::Highlight, UIColorQVR::tabBarSelectedTextColor());
    login->setPalette(onRed);
    connect(login, &Button::tapped, this, &QVRLoginView::btnLoginTapped);
    m_loginButton = login;

    auto* close = new Button(container);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setGeometry(closeFrame);
    close->setFont(UIFontQVR::systemFontOfSize(14));
    close->setTitleColor(UIColorQVR::contentSliderTitleTextColor());
    close->setTitleColor(UIColorQVR::tabBarSelectedTextColor(), ControlState::Highlighted);
    connect(close, &Button::tapped, this, &QVRLoginView::btnCloseTapped);
    m_closeButton = close;

    auto* spinner = new ActivityIndicator(container);
    spinner->setObjectName(QStringLiteral("loginSpinnerActivityIndicator"));
    spinner->setStyle(ActivityIndicator::Style::Large);
    spinner->setColor(UIColorQVR::tabBarSelectedTextColor());
    spinner->setAccessibleName(text("loading"));
    const QSize spinnerSize = spinner->sizeHint();
    // Centres the spinner on the area it stands in for. The united frame runs from (65, 112) to
    // (384, 263), its centre is (224, 187), and a spinner of 40 x 40 lands at (204, 167).
    spinner->setGeometry(
        QRect(QPoint(0, 0), spinnerSize)
            .translated(usernameFrame.united(loginFrame).center() -
                        QPoint(spinnerSize.width() / 2, spinnerSize.height() / 2)));
    m_loginSpinner = spinner;

    TextField::setFocusOrder({m_usernameText, m_passwordText, login, close});
    return form;
}

void QVRLoginView::viewDidLoad() {
    ViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);

    // Both fields share the same two handlers, which tell them apart by address.
    m_usernameText->setShouldBeginEditing(
        [this](TextField& field) { return textFieldShouldBeginEditing(field); });
    m_usernameText->setShouldReturn(
        [this](TextField& field) { return textFieldShouldReturn(field); });
    m_passwordText->setShouldBeginEditing(
        [this](TextField& field) { return textFieldShouldBeginEditing(field); });
    m_passwordText->setShouldReturn(
        [this](TextField& field) { return textFieldShouldReturn(field); });

    m_titleLabel->setText(text("login_title"));
    m_messageLabel->setText(text("login_message"));
    m_usernameText->setPlaceholder(text("username"));
    m_usernameText->setAccessibleName(text("username"));
    m_passwordText->setPlaceholder(text("password"));
    m_passwordText->setAccessibleName(text("password"));
    m_loginButton->setTitle(text("login_button"));
    m_closeButton->setTitle(text("close_button"));
    m_usernameText->setPlaceholderColor(placeholderGrey);
    m_passwordText->setPlaceholderColor(placeholderGrey);

    // Without a registration address the text names none, rather than "(null)".
    const QString registration = QVRSettingsManager::sharedInstance()->registrationURL();
    QString signUp = formatString(text("signup_message %@"),
                                  {registration.isNull() ? QStringLiteral("") : registration});
    // Takes the plain scheme out of the shown text wherever it occurs; an address with https keeps
    // its own.
    m_signUpLabel->setText(signUp.remove(QStringLiteral("http://")));

    // Puts the form in its starting state: inputs visible, spinner hidden and still.
    hideLoginSpinner();
    setPreferredContentSize(formSize);
}

void QVRLoginView::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    QVRSheet::fitContainer(*this, formSize, formCornerRadius);
    // The cast relies on loadView returning a View; a different root type there would make this
    // undefined behaviour.
    static_cast<View*>(view())->setClipsToBounds(false);
    // While a login runs the fields are hidden, so the keyboard stays where showLoginSpinner put
    // it.
    if (!m_loggingIn)
        m_usernameText->becomeFirstResponder();
}

// Escape does the same as the close button, cancel block included. Returning true reports the key
// as handled.
bool QVRLoginView::performEscape() {
    btnCloseTapped();
    return true;
}

void QVRLoginView::btnLoginTapped() {
    // One login at a time, however it was asked for.
    if (m_loggingIn)
        return;
    m_loggingIn = true;
    // Both texts are read before the spinner shows. Hiding the fields can move the keyboard into
    // the password field, which empties itself when editing begins, and the login would then go
    // out without a password.
    const QString userName = typed(*m_usernameText);
    const QString password = typed(*m_passwordText);
    // Covers taps only; the Return key in the password field calls this method directly and is
    // held back by m_loggingIn.
    m_loginButton->setEnabled(false);
    showLoginSpinner();
    const QPointer<QVRLoginView> form = this;
    QVRLoginManager::sharedInstance()->requestAuthenticationWithUserName(
        userName, password, [form] { loginSucceeded(form); },
        [form](const Error& error) { loginFailed(form, error); });
}

// Gets the form as a QPointer because it may have been closed during the request. The alert shows
// in either case, but only a form that still exists is dismissed and runs its success block.
void QVRLoginView::loginSucceeded(const QPointer<QVRLoginView>& form) {
    const std::shared_ptr<AlertView> alert = UIAlertViewQVR::alertViewWithTitle(
        QString(), text("login_successful"), QString(), text("ok_button"), {}, [form] {
            if (form)
                form->dismissAfterLogin();
        });
    // The alert takes all input while it shows, so the form behind it waits for its button.
    alert->show();
    // Checked anew after the alert call rather than relying on an earlier test.
    if (form)
        form->loginEnded();
}

// Brings the inputs back before the error is handed over. m_loggingIn stays set until the handler
// has returned, so no new login can start in between; loginEnded then unlocks the form if it still
// exists.
void QVRLoginView::loginFailed(const QPointer<QVRLoginView>& form, const Error& error) {
    if (form)
        form->hideLoginSpinner();
    // Errors from the URL loading domain are reported as a loading problem; the rest count as a
    // refused login.
    const QVRErrorType type = error.domain() == NSURLErrorDomain ? QVRErrorTypeContentLoading
                                                                 : QVRErrorTypeAuthentication;
    QVRErrorHandler::sharedInstance()->handleError(error, type, {}, [] {});
    if (form)
        form->loginEnded();
}

// The counterpart of the first steps in btnLoginTapped: clears the flag, enables the button and
// swaps the spinner for the inputs. Each outcome has to reach it, or the form accepts no further
// login.
void QVRLoginView::loginEnded() {
    m_loggingIn = false;
    m_loginButton->setEnabled(true);
    hideLoginSpinner();
}

void QVRLoginView::dismissAfterLogin() {
    // The block is copied into the completion, so it no longer depends on the form's member once
    // the form is being dismissed. It runs as the completion, which lets the presenter bring up
    // its next screen after the form.
    dismissViewController(false, [block = m_successBlock] {
        if (block)
            block();
    });
}

void QVRLoginView::btnCloseTapped() {
    dismissViewController(false, [block = m_cancelBlock] {
        if (block)
            block();
    });
}

// The parts that give way to the spinner. The close button is not among them, so the form can
// still be closed while a login runs.
QList<QWidget*> QVRLoginView::inputViews() const {
    return {m_usernameBackground, m_usernameText, m_passwordBackground, m_passwordText,
            m_loginButton};
}

void QVRLoginView::showLoginSpinner() {
    // A hidden field hands the keyboard to the next one, and a password field that takes it
    // empties itself: the form takes the keyboard first.
    const QList<QWidget*> inputs = inputViews();
    // The keyboard is moved only if one of the inputs has it; focus on the close button, for
    // instance, stays there.
    if (inputs.contains(view()->window()->focusWidget()))
        view()->setFocus(Qt::OtherFocusReason);
    for (QWidget* input : inputs)
        input->hide();
    m_loginSpinner->show();
    m_loginSpinner->startAnimating();
}

// Can be called when nothing is hidden: viewDidLoad does so, and a failed login calls it twice.
void QVRLoginView::hideLoginSpinner() {
    for (QWidget* input : inputViews())
        input->show();
    m_loginSpinner->hide();
    m_loginSpinner->stopAnimating();
}

// Each start of editing in the password field begins from an empty, hidden text, also when the
// user returns to it to correct a character. The user name is left as typed.
bool QVRLoginView::textFieldShouldBeginEditing(TextField& field) {
    if (&field == m_passwordText) {
        field.clear();
        field.setSecureTextEntry(true);
    }
    return true;
}

// Return in the user name moves on to the password, which empties it through
// textFieldShouldBeginEditing. Return in the password gives up the keyboard and logs in, just as
// the button does.
bool QVRLoginView::textFieldShouldReturn(TextField& field) {
    if (&field == m_usernameText) {
        m_passwordText->becomeFirstResponder();
    } else if (&field == m_passwordText) {
        m_passwordText->resignFirstResponder();
        btnLoginTapped();
    }
    return true;
}
