#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SplitViewControllerDelegate.h"
#include "screens/views/QVRBaseViewController.h"

#include <QPointer>

// The account screen of the settings tab: whether the user is logged in, under which name, and
// one button that logs in (through the login form) or out. It keeps the settings menu in view in
// both orientations.
class QVRSettingsViewController : public QVRBaseViewController, public SplitViewControllerDelegate {
    Q_OBJECT
public:
    explicit QVRSettingsViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    // The texts of the login state as it is now.
    void viewWillAppear(bool animated) override;

    bool shouldHideViewController(SplitViewController& splitViewController,
                                  ViewController* controller,
                                  InterfaceOrientation orientation) override;

    void btnLogInOutTapped();

    // Null until the view has loaded.
    Button* logInOutButton() const { return m_logInOutButton; }
    Label* lblLogInOutState() const { return m_lblLogInOutState; }

protected:
    QWidget* loadView() override;

private:
    void showLoggedInTexts();
    void showLoggedOutTexts();
    void logOut();
    void presentLoginForm();
    void enableButton();

    QPointer<Button> m_logInOutButton;
    QPointer<Label> m_lblLogInOutState;
    bool m_buttonHadFocus = false;
};
