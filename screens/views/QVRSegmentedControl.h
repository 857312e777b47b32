#pragma once

#include "platform/ui/View.h"

#include <functional>

class Button;
class SegmentedSwitch;

// A two-sided switcher that runs the picked side's action and remembers the side: 0 left,
// 1 right, -1 before the first pick. At most one button is selected, the one the index names.
class QVRSegmentedControl : public View {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit QVRSegmentedControl(QWidget* parent = nullptr);

    // Sets the titles and actions; selects nothing.
    void setupWithLeftSegmentTitle(const QString& leftTitle, Action leftAction,
                                   const QString& rightTitle, Action rightAction);

    int selectedButtonIndex() const { return m_selectedButtonIndex; }
    Button* leftButton() const;
    Button* rightButton() const;

    // What a tap on either button does. A press on the picked side does nothing.
    void buttonPressed(Button* button);
    void pressLeftButton();
    void pressRightButton();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SegmentedSwitch* m_switch;
    int m_selectedButtonIndex = -1;
    Action m_leftAction;
    Action m_rightAction;
};
