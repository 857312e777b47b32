/*
 * Dresses a Button once, in the constructor, with a font, colours and background pictures; it
 * overrides no behaviour.
 */
#include "screens/views/QVRPrimaryButton.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Images.h"
#include "platform/ui/View.h"

QVRPrimaryButton::QVRPrimaryButton(QWidget* parent)
    : Button(parent) {
    setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 16));
    setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    // The two calls differ in their state: the second adds a picture for Highlighted beside this
    // general one.
    setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login")));
    setBackgroundImage(Images::imageNamed(QStringLiteral("btn_login_pressed")),
                       ControlState::Highlighted);
    // A white focus ring on the red.
    View::setTintColor(this, UIColorQVR::tabBarSelectedTextColor());
}
