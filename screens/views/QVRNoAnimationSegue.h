#pragma once

#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

// A push without animation onto the source's navigation controller.
class QVRNoAnimationSegue : public StoryboardSegue {
public:
    QVRNoAnimationSegue(QString identifier, ViewController* source, ViewController* destination);

    void perform() override;

    // For Storyboard::registerSegue.
    static Storyboard::SegueFactory factory();
};
