#pragma once

#include "platform/ui/InterfaceOrientation.h"

class SplitViewController;
class ViewController;

// What a split view asks about its columns. Every method is optional.
class SplitViewControllerDelegate {
public:
    virtual ~SplitViewControllerDelegate() = default;

    // Whether the master column hides in the orientation; by default it does in portrait.
    virtual bool shouldHideViewController(SplitViewController& splitViewController,
                                          ViewController* controller,
                                          InterfaceOrientation orientation) {
        return isPortrait(orientation);
    }
};
