/*
 * Keeps two tables, scene factories by class name and segues by identifier, and builds controllers
 * from them on demand. performSegue() joins the two: it looks up the segue, instantiates its
 * destination scene, builds the segue object, lets the source prepare and then performs it. Scenes
 * and segues must be registered before they are asked for; a failed lookup is logged and reported
 * through the return value.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/SegueSender.h"
#include "platform/ui/ViewController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStoryboard, "qvr.ui.storyboard")

Storyboard::Storyboard(QObject* parent)
    : QObject(parent) {}

// Registering a class name again replaces its earlier factory.
void Storyboard::registerScene(const QString& className, SceneFactory factory) {
    m_scenes.insert(className, std::move(factory));
}

ViewController* Storyboard::instantiateViewController(const QString& className) {
    const auto found = m_scenes.constFind(className);
    // Also catches a registered but empty std::function, which would throw when called.
    if (found == m_scenes.constEnd() || !*found) {
        qCWarning(lcStoryboard) << "no scene" << className;
        return nullptr;
    }
    ViewController* controller = (*found)(*this);
    if (!controller)
        return nullptr;
    // A name the factory has set itself is kept.
    if (controller->objectName().isEmpty())
        controller->setObjectName(className);
    // Set after the factory has returned, so a factory that needs the storyboard uses its
    // argument.
    controller->setStoryboard(this);
    return controller;
}

ViewController* Storyboard::instantiateInitialViewController() {
    return m_initialScene.isEmpty() ? nullptr : instantiateViewController(m_initialScene);
}

void Storyboard::registerSegue(const QString& identifier, const QString& destinationScene,
                               StoryboardSegue::Kind kind) {
    // Wraps the kind in a factory, so performSegue() has one path for plain and custom segues.
    registerSegue(identifier, destinationScene,
                  [kind](const QString& name, ViewController* source, ViewController* destination) {
                      return std::make_unique<StoryboardSegue>(name, source, destination, kind);
                  });
}

void Storyboard::registerSegue(const QString& identifier, const QString& destinationScene,
                               SegueFactory factory) {
    m_segues.insert(identifier, Segue{destinationScene, std::move(factory)});
}

bool Storyboard::performSegue(const QString& identifier, ViewController* source,
                              const SegueSender& sender) {
    const auto found = m_segues.constFind(identifier);
    if (!source || found == m_segues.constEnd()) {
        qCWarning(lcStoryboard) << "no segue" << identifier;
        return false;
    }
    ViewController* destination = instantiateViewController(found->destination);
    if (!destination)
        return false;
    const std::unique_ptr<StoryboardSegue> segue = found->factory(identifier, source, destination);
    // The segue does not own its destination, so when the factory refuses, the new controller is
    // deleted here.
    if (!segue) {
        delete destination;
        return false;
    }
    // Preparing comes first so the source can fill in the destination before it is shown.
    source->prepareForSegue(*segue, sender);
    segue->perform();
    return true;
}
