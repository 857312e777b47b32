/*
 * Pushes the destination with the animation off, or falls back to the base class when the
 * controller or the destination is missing. factory wraps the constructor in a function, so a
 * storyboard can build the segue from an identifier and two controllers.
 */
#include "screens/views/QVRNoAnimationSegue.h"

#include "platform/ui/NavigationController.h"

QVRNoAnimationSegue::QVRNoAnimationSegue(QString identifier, ViewController* source,
                                         ViewController* destination)
    : StoryboardSegue(std::move(identifier), source, destination, Kind::PushWithoutAnimation) {}

void QVRNoAnimationSegue::perform() {
    ViewController* source = sourceViewController();
    ViewController* destination = destinationViewController();
    NavigationController* navigation = source ? source->navigationController() : nullptr;
    if (!navigation || !destination) {
        // The plain segue reports the missing navigation controller and frees the destination.
        StoryboardSegue::perform();
        return;
    }
    navigation->pushViewController(destination, false);
}

Storyboard::SegueFactory QVRNoAnimationSegue::factory() {
    // Captures nothing, so the function can be stored and called any number of times.
    return [](const QString& identifier, ViewController* source, ViewController* destination) {
        return std::make_unique<QVRNoAnimationSegue>(identifier, source, destination);
    };
}
