#pragma once

#include "app/QVRPlaceholderViewController.h"

// The home scene until its screen is built: it covers itself with the splash at start, as the
// home screen will once the terms are accepted, and lets it go when the splash hands over.
class QVRPlaceholderHomeViewController : public QVRPlaceholderViewController {
    Q_OBJECT
public:
    using QVRPlaceholderViewController::QVRPlaceholderViewController;

    void viewDidLoad() override;
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;
};
