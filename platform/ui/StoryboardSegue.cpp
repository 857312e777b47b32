/*
 * Shows a segue's destination from its source, either pushed on the source's navigation controller
 * or presented modally, with the kind also deciding about animation.
 */
#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSegue, "qvr.ui.segue")

StoryboardSegue::StoryboardSegue(QString identifier, ViewController* source,
                                 ViewController* destination, Kind kind)
    : m_identifier(std::move(identifier))
    , m_source(source)
    , m_destination(destination)
    , m_kind(kind) {}

StoryboardSegue::~StoryboardSegue() = default;

void StoryboardSegue::perform() {
    ViewController* destination = m_destination;
    // Both are weak pointers, so a controller deleted since the segue was made ends the run here.
    if (!m_source || !destination)
        return;
    switch (m_kind) {
    case Kind::Push:
    case Kind::PushWithoutAnimation:
        if (NavigationController* navigation = m_source->navigationController()) {
            // The comparison is the animation flag: true for Push, false for PushWithoutAnimation.
            navigation->pushViewController(destination, m_kind == Kind::Push);
            return;
        }
        qCWarning(lcSegue) << "segue" << m_identifier << "pushes without a navigation controller";
        // Without a parent nobody has taken the destination over, so it would leak; one with a
        // parent is left to that parent.
        if (!destination->parent())
            delete destination;
        return;
    case Kind::Modal:
    case Kind::ModalWithoutAnimation:
        m_source->presentViewController(destination, m_kind == Kind::Modal);
        return;
    }
}
