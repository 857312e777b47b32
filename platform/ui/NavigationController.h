#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

class Animation;
class NavigationBar;

// A stack of screens under a navigation bar. Pushing slides the new screen in from the right,
// popping slides it out, when animated; only the top screen's view shows. The controller owns
// the screens on its stack; a popped screen is deleted once its transition has ended. A push
// or pop while a transition runs first finishes that one.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController = nullptr,
                                  QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* controller, bool animated);
    // Null at the root. The popped controller lives until the event loop runs again.
    ViewController* popViewController(bool animated);
    QList<ViewController*> popToRootViewController(bool animated);

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    QWidget* loadView() override;
    QList<ViewController*> childViewControllersForAppearance() const override;

private:
    void layoutViews();
    void updateBarItems();
    void finishRunningTransition();
    void transition(ViewController* from, ViewController* to, bool forward, bool animated,
                    std::function<void()> done);
    // Back to the new top from a screen taken off the stack, which goes afterwards.
    void revealTop(ViewController* popped, bool animated);
    void discard(ViewController* controller);
    void setBarFraction(double fraction);

    QList<QPointer<ViewController>> m_stack;
    QPointer<QWidget> m_content;
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    double m_barFraction = 1.0;
    std::shared_ptr<Animation> m_transition;
    std::shared_ptr<Animation> m_barAnimation;
    bool m_sliding = false;
};
