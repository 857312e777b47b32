#pragma once

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/SegueSender.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class NavigationController;
class NavigationItem;
class PresentationLayer;
class SplitViewController;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class QWidget;

enum class ModalPresentationStyle { FullScreen, FormSheet };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// A screen's controller: owns a view made on first use and hears the lifecycle calls of the
// containers, presentations and the window that show it. Use from the main thread only.
//
// Ownership: a container owns its children (QObject parent); the window owns its root; a
// controller presented without a QObject parent is owned by the presentation and deleted after
// its dismissal.
class ViewController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // Makes the view (loadView) and runs viewDidLoad once, the first time it is asked for.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Sent to every controller with a loaded view when the window's aspect turns.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                  double duration) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation fromOrientation) {}
    InterfaceOrientation interfaceOrientation() const;
    // Between did-appear and will-disappear.
    bool isOnScreen() const { return m_appearance == Appearance::Appeared; }

    // setNeedsUpdateConstraints marks the view; one updateViewConstraints call follows from the
    // event loop however often it was marked (or at once through updateConstraintsIfNeeded).
    virtual void updateViewConstraints() {}
    void setNeedsUpdateConstraints();
    void updateConstraintsIfNeeded();

    // Setting the title also titles the navigation and tab bar items.
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();
    QSize preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSize& size);

    ViewController* parentViewController() const { return m_parentViewController; }
    QList<ViewController*> childViewControllers() const;
    // Takes the child as a QObject child too.
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    // The nearest container of that kind among the ancestors (this one included for a container).
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    SplitViewController* splitViewController() const;

    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }
    // The completion runs after the transition. A presentation asked for while another transition
    // runs, while something is presented here already, or before this controller is on screen
    // waits until it can be done, in the order asked.
    void presentViewController(ViewController* controller, bool animated,
                               Completion completion = {});
    // Dismisses what this controller (or its container) presents, else the presentation this
    // controller belongs to; with nothing to dismiss, nothing happens. Waits behind the
    // presentations asked for before it.
    void dismissViewController(bool animated, Completion completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    // Escape pressed in a presentation of this controller; answers whether it did something (a
    // form sheet closes as its cancel button does). Nothing by default.
    virtual bool performEscape() { return false; }

    // The storyboard that made this controller, else that of its parent or presenter.
    Storyboard* storyboard() const;
    void setStoryboard(Storyboard* storyboard);
    // Makes the segue's destination, calls prepareForSegue, then performs it. An unknown
    // identifier does nothing.
    void performSegue(const QString& identifier, const SegueSender& sender);
    virtual void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) {}

    // For hosts and containers: the appearance calls, forwarded to the children that show.
    // Repeated or out-of-order calls do nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // For the window: rotation calls to this controller, its children and what it presents.
    void sendWillRotate(InterfaceOrientation orientation, double duration);
    void sendDidRotate(InterfaceOrientation fromOrientation);

signals:
    void titleChanged();
    void preferredContentSizeChanged();

protected:
    // Makes the view; a plain widget unless overridden.
    virtual QWidget* loadView();
    // The children whose views show while this controller's does (all by default).
    virtual QList<ViewController*> childViewControllersForAppearance() const;
    // For containers: a child comes into or goes out of sight. Begins its transition as this
    // controller's own state allows; returns whether the caller ends it (when this controller is
    // on screen) or not (the child follows this controller's own transition).
    bool beginChildAppearance(ViewController* child, bool appearing, bool animated);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    ViewController* presentationContext() const;

    QPointer<QWidget> m_view;
    QString m_title;
    QSize m_preferredContentSize;
    NavigationItem* m_navigationItem = nullptr;
    TabBarItem* m_tabBarItem = nullptr;
    QPointer<ViewController> m_parentViewController;
    QList<QPointer<ViewController>> m_children;
    QPointer<Storyboard> m_storyboard;

    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_needsUpdateConstraints = false;
    bool m_updateConstraintsPosted = false;

    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    // Set on the presentation context (the root of a controller hierarchy) and the presented.
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<PresentationLayer> m_presentationLayer;
    bool m_ownedByPresentation = false;

    friend class PresentationQueue;
};
