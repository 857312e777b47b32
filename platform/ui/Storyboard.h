#pragma once

#include "platform/ui/StoryboardSegue.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SegueSender;
class ViewController;

// The application's scenes and segues, written in code: scenes are made by class name from a
// factory, segues are found by identifier and lead to a scene.
class Storyboard : public QObject {
    Q_OBJECT
public:
    // Makes a scene's controller; containers make their children through the storyboard.
    using SceneFactory = std::function<ViewController*(Storyboard& storyboard)>;
    using SegueFactory = std::function<std::unique_ptr<StoryboardSegue>(
        const QString& identifier, ViewController* source, ViewController* destination)>;

    explicit Storyboard(QObject* parent = nullptr);

    void registerScene(const QString& className, SceneFactory factory);
    bool hasScene(const QString& className) const { return m_scenes.contains(className); }
    // A new controller without a parent, named after its scene and knowing this storyboard;
    // null for an unknown scene.
    ViewController* instantiateViewController(const QString& className);
    void setInitialScene(const QString& className) { m_initialScene = className; }
    ViewController* instantiateInitialViewController();

    void registerSegue(const QString& identifier, const QString& destinationScene,
                       StoryboardSegue::Kind kind);
    // A segue of a class of its own.
    void registerSegue(const QString& identifier, const QString& destinationScene,
                       SegueFactory factory);
    bool hasSegue(const QString& identifier) const { return m_segues.contains(identifier); }
    // Makes the destination, lets the source prepare, performs. False for an unknown identifier
    // or scene.
    bool performSegue(const QString& identifier, ViewController* source, const SegueSender& sender);

private:
    struct Segue {
        QString destination;
        SegueFactory factory;
    };
    QHash<QString, SceneFactory> m_scenes;
    QHash<QString, Segue> m_segues;
    QString m_initialScene;
};
