#pragma once

#include "platform/ui/Button.h"

// A button of a screen that keeps its own state when the screen's status view hides the other
// subviews of the screen.
class QVRButton : public Button {
    Q_OBJECT
public:
    explicit QVRButton(QWidget* parent = nullptr);
};
