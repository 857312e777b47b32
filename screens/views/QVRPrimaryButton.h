#pragma once

#include "platform/ui/Button.h"

// The red button of a screen's main action (accept, log in or out): white title on the accent,
// darker while pressed, with a white focus ring.
class QVRPrimaryButton : public Button {
    Q_OBJECT
public:
    explicit QVRPrimaryButton(QWidget* parent = nullptr);

    static constexpr QSize buttonSize{280, 44};
};
