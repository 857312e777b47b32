#pragma once

#include "app/QVRPlaceholderViewController.h"

// The account scene until its screen is built: its title and a button that opens the login
// sheet.
class QVRPlaceholderAccountViewController : public QVRPlaceholderViewController {
    Q_OBJECT
public:
    using QVRPlaceholderViewController::QVRPlaceholderViewController;

protected:
    QWidget* loadView() override;
};
