#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>

// One run of a storyboard segue: its identifier, where it starts and the controller it made.
// perform() shows the destination as the kind says; segues with their own way derive from it.
class StoryboardSegue {
public:
    enum class Kind { Push, PushWithoutAnimation, Modal, ModalWithoutAnimation };

    StoryboardSegue(QString identifier, ViewController* source, ViewController* destination,
                    Kind kind = Kind::Modal);
    virtual ~StoryboardSegue();
    StoryboardSegue(const StoryboardSegue&) = delete;
    StoryboardSegue& operator=(const StoryboardSegue&) = delete;

    const QString& identifier() const { return m_identifier; }
    ViewController* sourceViewController() const { return m_source; }
    ViewController* destinationViewController() const { return m_destination; }
    Kind kind() const { return m_kind; }

    // A push goes onto the source's navigation controller; without one the destination is
    // deleted. A modal segue presents the destination from the source.
    virtual void perform();

private:
    QString m_identifier;
    QPointer<ViewController> m_source;
    QPointer<ViewController> m_destination;
    Kind m_kind;
};
