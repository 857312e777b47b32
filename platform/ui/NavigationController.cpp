/*
 * Keeps a stack of screens and shows the top one beneath a navigation bar. Pushing and popping
 * first finish a running slide, then change m_stack, then refresh the bar and call transition,
 * which moves the views and, at its end, completes the appearance changes it began. Before the
 * view is loaded they change only the controllers, and loadView later shows whichever is on top.
 * The bar's height and the content's place both follow from m_barFraction, while m_sliding keeps
 * layoutViews away from the screens during a slide.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/FocusHandOver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PointerLists.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNavigation, "qvr.ui.navigation")

namespace {
// How far the screen underneath moves while the top one slides over it.
constexpr double underneathShift = 0.3;
} // namespace

NavigationController::NavigationController(ViewController* rootViewController, QObject* parent)
    : ViewController(parent) {
    // The root needs no transition, as there is no view yet; loadView puts it in place.
    if (rootViewController) {
        addChildViewController(rootViewController);
        m_stack.append(rootViewController);
    }
}

NavigationController::~NavigationController() = default;

QList<ViewController*> NavigationController::viewControllers() const {
    return alivePointers(m_stack);
}

ViewController* NavigationController::topViewController() const {
    const QList<ViewController*> list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

QList<ViewController*> NavigationController::childViewControllersForAppearance() const {
    ViewController* top = topViewController();
    return top ? QList<ViewController*>{top} : QList<ViewController*>();
}

NavigationBar* NavigationController::navigationBar() {
    // Called for its effect: it loads the view if needed, and m_bar is only created in loadView.
    view();
    return m_bar;
}

QWidget* NavigationController::loadView() {
    auto* container = new ContainerView([this] { layoutViews(); });
    m_content = new QWidget(container);
    m_content->setObjectName(QStringLiteral("navigationContent"));
    m_bar = new NavigationBar(container);
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    if (ViewController* top = topViewController()) {
        top->view()->setParent(m_content);
        top->view()->show();
    }
    updateBarItems();
    return container;
}

void NavigationController::layoutViews() {
    // Asks isViewLoaded first so that a layout never causes the view to be loaded.
    QWidget* container = isViewLoaded() ? view() : nullptr;
    if (!container || !m_bar || !m_content)
        return;
    const int width = container->width();
    // At a fraction of 0.5 this is 22: the bar sits at y -22 with its lower half showing, and the
    // content starts at 22.
    const int shown = int(NavigationBar::barHeight * m_barFraction);
    m_bar->setGeometry(0, shown - NavigationBar::barHeight, width, NavigationBar::barHeight);
    m_bar->setVisible(m_barFraction > 0);
    m_content->setGeometry(0, shown, width, container->height() - shown);
    // The animation is moving the screens; setting the geometry now would make the top one jump to
    // its final place.
    if (m_sliding)
        return;
    if (ViewController* top = topViewController())
        top->view()->setGeometry(m_content->rect());
}

void NavigationController::updateBarItems() {
    if (!m_bar)
        return;
    QList<NavigationItem*> items;
    for (ViewController* controller : viewControllers())
        items.append(controller->navigationItem());
    m_bar->setItems(items);
}

void NavigationController::finishRunningTransition() {
    // The local copy keeps the animation alive through finish, even if a callback replaces
    // m_transition.
    if (const std::shared_ptr<Animation> running = m_transition; running && running->isRunning())
        running->finish();
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // A controller may be in the stack only once: popViewController removes by value and would
    // take out both entries.
    if (!controller || viewControllers().contains(controller) || controller == this) {
        qCWarning(lcNavigation) << "cannot push" << controller;
        return;
    }
    finishRunningTransition();
    ViewController* from = topViewController();
    addChildViewController(controller);
    m_stack.append(controller);
    if (!isViewLoaded())
        return;
    updateBarItems();
    transition(from, controller, true, animated, {});
}

// The root is never popped. The returned controller may be on its way to deletion, at once or
// after the slide, as discard decides.
ViewController* NavigationController::popViewController(bool animated) {
    finishRunningTransition();
    if (viewControllers().size() < 2)
        return nullptr;
    ViewController* from = topViewController();
    m_stack.removeAll(from);
    revealTop(from, animated);
    return from;
}

// With A, B and C in the stack, B and C are returned: B is discarded straight away, C only once it
// has slid off, and A stays.
QList<ViewController*> NavigationController::popToRootViewController(bool animated) {
    finishRunningTransition();
    QList<ViewController*> popped = viewControllers();
    if (popped.size() < 2)
        return {};
    popped.removeFirst();
    ViewController* from = popped.last();
    m_stack.resize(1);
    // Screens between the root and the top never show on the way back.
    for (ViewController* controller : popped) {
        if (controller != from)
            discard(controller);
    }
    revealTop(from, animated);
    return popped;
}

// Expects the popped controller to be out of m_stack already, since it shows whatever is on top
// now.
void NavigationController::revealTop(ViewController* popped, bool animated) {
    if (!isViewLoaded()) {
        discard(popped);
        return;
    }
    updateBarItems();
    // The controller must outlive its slide, so discarding waits for the end; it may also be
    // destroyed by others meanwhile, which the guard catches.
    const QPointer<ViewController> guarded = popped;
    transition(popped, topViewController(), false, animated, [this, guarded] {
        if (guarded)
            discard(guarded);
    });
}

void NavigationController::discard(ViewController* controller) {
    if (controller->isViewLoaded())
        controller->view()->hide();
    controller->removeFromParentViewController();
    // Only a controller that is a QObject child of this one is deleted; another stays with its
    // owner. Deletion is deferred, as the pop may have been called from the controller's own code.
    if (controller->parent() == this)
        controller->deleteLater();
}

void NavigationController::transition(ViewController* from, ViewController* to, bool forward,
                                      bool animated, std::function<void()> done) {
    QWidget* toView = to->view();
    if (toView->parentWidget() != m_content)
        toView->setParent(m_content);
    toView->setGeometry(m_content->rect());
    toView->show();

    // Whether each begin took effect is kept until the completion, which ends only those
    // appearance changes.
    const bool endFrom = from ? beginChildAppearance(from, false, animated) : false;
    const bool endTo = beginChildAppearance(to, true, animated);

    const QPointer<QWidget> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    const QPointer<QWidget> slidingView = forward ? toView : fromView.data();
    if (slidingView)
        slidingView->raise();
    // Without a leaving view, or off screen, there is nothing to slide, and the same callbacks run
    // with a duration of zero.
    const bool slide = animated && fromView && isOnScreen();
    m_sliding = slide;
    const QPointer<ViewController> guardedFrom = from;
    const QPointer<ViewController> guardedTo = to;
    m_transition = Animation::animate(
        this, slide ? Animation::slideDuration : 0.0,
        [this, forward, fromView, toViewGuard = QPointer<QWidget>(toView)](double progress) {
            // In a content 400 wide, halfway through a push the new screen is at x 200 and the old
            // one at -60; they end at 0 and -120. A pop runs the same path backwards, with the
            // leaving screen as the upper one.
            const int width = m_content ? m_content->width() : 0;
            const double top = forward ? 1.0 - progress : progress;
            const double under = forward ? -progress : -(1.0 - progress);
            QWidget* upper = forward ? toViewGuard.data() : fromView.data();
            QWidget* lower = forward ? fromView.data() : toViewGuard.data();
            if (upper)
                upper->move(int(top * width), 0);
            if (lower)
                lower->move(int(under * underneathShift * width), 0);
        },
        [this, guardedFrom, guardedTo, fromView, endFrom, endTo, done = std::move(done)] {
            // Cleared before layoutViews below, which would otherwise skip the top screen.
            m_sliding = false;
            // Focus moves before the old view is hidden, because Qt passes on the focus of a
            // widget being hidden by its own rules.
            if (guardedTo)
                FocusHandOver::fromLeavingTo(fromView, guardedTo->view());
            if (fromView)
                fromView->hide();
            layoutViews();
            if (endFrom && guardedFrom)
                guardedFrom->endAppearanceTransition();
            if (endTo && guardedTo)
                guardedTo->endAppearanceTransition();
            // Last, because after a pop it discards the leaving controller, which must have its
            // appearance ended first.
            if (done)
                done();
        });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (m_barHidden == hidden)
        return;
    m_barHidden = hidden;
    // Finished before m_barFraction is read, so that the new animation starts from where the old
    // one ends.
    if (m_barAnimation && m_barAnimation->isRunning())
        m_barAnimation->finish();
    const double from = m_barFraction;
    const double to = hidden ? 0.0 : 1.0;
    const bool animate = animated && isViewLoaded() && view()->isVisible();
    // Hiding runs from 1 to 0: a quarter of the way the fraction is 0.75 and 33 of the bar's 44
    // pixels show.
    m_barAnimation = Animation::animate(
        this, animate ? Animation::fadeDuration : 0.0,
        [this, from, to](double progress) { setBarFraction(from + (to - from) * progress); });
}

void NavigationController::setBarFraction(double fraction) {
    // Stored even without a loaded view, where layoutViews returns early; the first layout then
    // uses it.
    m_barFraction = fraction;
    layoutViews();
}
