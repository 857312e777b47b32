/*
 * Gives the two buttons of a SegmentedSwitch an either-or choice. A tap arrives at buttonPressed
 * through the buttonTapped signal, and pressLeftButton and pressRightButton enter at the same
 * point from code, so selection, index and action change in one place.
 */
#include "screens/views/QVRSegmentedControl.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedSwitch.h"

#include <QResizeEvent>

QVRSegmentedControl::QVRSegmentedControl(QWidget* parent)
    : View(parent)
    , m_switch(new SegmentedSwitch(this)) {
    m_switch->setTintColor(UIColorQVR::QVRSignupLinkColor());
    for (Button* button : {leftButton(), rightButton()}) {
        button->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 15));
        button->setTitleColor(UIColorQVR::contentSliderTitleTextColor());
        button->setTitleColor(UIColorQVR::tabBarSelectedTextColor(), ControlState::Selected);
    }
    connect(m_switch, &SegmentedSwitch::buttonTapped, this, &QVRSegmentedControl::buttonPressed);
}

Button* QVRSegmentedControl::leftButton() const {
    return m_switch->leftButton();
}

Button* QVRSegmentedControl::rightButton() const {
    return m_switch->rightButton();
}

void QVRSegmentedControl::setupWithLeftSegmentTitle(const QString& leftTitle, Action leftAction,
                                                    const QString& rightTitle, Action rightAction) {
    leftButton()->setTitle(leftTitle);
    rightButton()->setTitle(rightTitle);
    m_leftAction = std::move(leftAction);
    m_rightAction = std::move(rightAction);
    // New titles can change the wanted size, so a surrounding layout is told to ask sizeHint
    // again.
    updateGeometry();
}

void QVRSegmentedControl::buttonPressed(Button* button) {
    if (!button || button->isSelected())
        return;
    // Any button other than the left one counts as the right.
    const bool left = button == leftButton();
    (left ? rightButton() : leftButton())->setSelected(false);
    // With the left side picked, a press on the right deselects the left, moves the index from 0
    // to 1, runs the right action and then selects the right button.
    m_selectedButtonIndex = left ? 0 : 1;
    // The action sees the new index before the button shows as picked.
    if (const Action& action = left ? m_leftAction : m_rightAction)
        action();
    // While the action runs neither button is selected, so code called from it has to read the
    // side from the index. A side without an action is still picked.
    button->setSelected(true);
}

void QVRSegmentedControl::pressLeftButton() {
    buttonPressed(leftButton());
}

void QVRSegmentedControl::pressRightButton() {
    buttonPressed(rightButton());
}

QSize QVRSegmentedControl::sizeHint() const {
    // The switch is placed by hand in resizeEvent, not by a layout, so its wanted size has to be
    // passed on here.
    return m_switch->sizeHint();
}

void QVRSegmentedControl::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    m_switch->setGeometry(rect());
}
