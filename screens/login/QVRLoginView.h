#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>

// The login sheet: user name and password go to the login manager. A success is confirmed in an
// alert whose button closes the sheet and then runs the presenter's success block; a failure goes
// to the error handler and the sheet stays for another try. The close button (or Escape) closes
// it without logging in. Return in the user name moves to the password, Return there logs in.
class QVRLoginView : public ViewController {
    Q_OBJECT
public:
    using Block = std::function<void()>;

    explicit QVRLoginView(QObject* parent = nullptr);

    // A new form presented from the screen as a form sheet with the cross-dissolve transition,
    // without animation, with the block to run after a login. The presentation owns the form.
    static QVRLoginView* presentFrom(ViewController* presenter, Block successBlock);

    const Block& successBlock() const { return m_successBlock; }
    void setSuccessBlock(Block block) { m_successBlock = std::move(block); }
    const Block& cancelBlock() const { return m_cancelBlock; }
    void setCancelBlock(Block block) { m_cancelBlock = std::move(block); }

    void viewDidLoad() override;
    // Sizes the sheet's container and puts the keyboard in the user name.
    void viewDidAppear(bool animated) override;
    // Escape closes the form as the close button does.
    bool performEscape() override;

    void btnLoginTapped();
    void btnCloseTapped();
    void showLoginSpinner();
    void hideLoginSpinner();
    bool textFieldShouldBeginEditing(TextField& field);
    bool textFieldShouldReturn(TextField& field);

    // While a login request runs.
    bool isLoggingIn() const { return m_loggingIn; }

    // Null until the view has loaded.
    Label* titleLabel() const { return m_titleLabel; }
    Label* messageLabel() const { return m_messageLabel; }
    Label* signUpLabel() const { return m_signUpLabel; }
    TextField* usernameText() const { return m_usernameText; }
    TextField* passwordText() const { return m_passwordText; }
    Button* loginButton() const { return m_loginButton; }
    Button* closeButton() const { return m_closeButton; }
    View* loginContainer() const { return m_loginContainer; }
    ImageView* usernameBackground() const { return m_usernameBackground; }
    ImageView* passwordBackground() const { return m_passwordBackground; }
    ActivityIndicator* loginSpinnerActivityIndicator() const { return m_loginSpinner; }

    static constexpr QSize formSize{450, 332};

protected:
    QWidget* loadView() override;

private:
    static void loginSucceeded(const QPointer<QVRLoginView>& form);
    static void loginFailed(const QPointer<QVRLoginView>& form, const Error& error);
    void loginEnded();
    void dismissAfterLogin();
    QList<QWidget*> inputViews() const;

    Block m_successBlock;
    Block m_cancelBlock;
    bool m_loggingIn = false;

    QPointer<View> m_loginContainer;
    QPointer<Label> m_titleLabel;
    QPointer<Label> m_messageLabel;
    QPointer<Label> m_signUpLabel;
    QPointer<ImageView> m_usernameBackground;
    QPointer<TextField> m_usernameText;
    QPointer<ImageView> m_passwordBackground;
    QPointer<TextField> m_passwordText;
    QPointer<Button> m_loginButton;
    QPointer<Button> m_closeButton;
    QPointer<ActivityIndicator> m_loginSpinner;
};
