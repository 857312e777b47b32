#pragma once

#include "app/QVRPlaceholderViewController.h"

// The home scene until its screen is built: at start it covers itself with the terms screen
// until they are accepted once, then with the splash, as the home screen will, and lets the
// splash go when it hands over.
class QVRPlaceholderHomeViewController : public QVRPlaceholderViewController {
    Q_OBJECT
public:
    using QVRPlaceholderViewController::QVRPlaceholderViewController;

    void viewDidLoad() override;
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;
};
