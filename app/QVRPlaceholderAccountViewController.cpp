/*
 * Adds a login button to the view that the base placeholder builds, and presents QVRLoginView from
 * this controller when it is tapped.
 */
#include "app/QVRPlaceholderAccountViewController.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Images.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRButton.h"

#include <QBoxLayout>

QWidget* QVRPlaceholderAccountViewController::loadView() {
    QWidget* view = QVRPlaceholderViewController::loadView();
    auto* logIn = new QVRButton(view);
    logIn->setObjectName(QStringLiteral("loginButton"));
    logIn->setTitle(LocalizedString(QStringLiteral("login_button")));
    logIn->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 16));
    logIn->setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    logIn->setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login")));
    logIn->setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login_pressed")),
                              ControlState::Highlighted);
    logIn->setFixedSize(240, 44);
    connect(logIn, &Button::tapped, this, [this] { QVRLoginView::presentFrom(this, {}); });
    // Stretches and spacing exist only on a box layout; with any other layout the button remains a
    // child of the view but is not placed.
    if (auto* layout = qobject_cast<QBoxLayout*>(view->layout())) {
        // This stretch above and the equal one added last share the spare height, so title and
        // button sit together in the middle.
        layout->insertStretch(0, 1);
        layout->addSpacing(24);
        layout->addWidget(logIn, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    return view;
}
