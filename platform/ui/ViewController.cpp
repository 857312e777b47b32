/*
 * Runs a controller's life: its lazily made view, its parent and child links, its appearance
 * states, and the relay of rotation and presentation calls. A begin and an end call move
 * m_appearance through its four states and pass each step to the children. g_appearanceDepth
 * counts the nesting, so that the outermost end, not an inner one, sets the PresentationQueue
 * going. Presentations are looked up at the root of the parent chain, whichever controller asks.
 * Links between controllers are weak pointers; ownership runs through QObject parents.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PointerLists.h"
#include "platform/ui/PresentationQueue.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

#include <QWidget>

namespace {

// Appearance calls nest (containers forward them); queued presentations run once the outermost
// one has ended, so they never interleave with a hierarchy half through its calls.
int g_appearanceDepth = 0;

// Climbs the parent links; qobject_cast also accepts subclasses of Container, and null means there
// is none on the way up.
template <typename Container> Container* nearest(const ViewController* from) {
    for (const ViewController* at = from; at; at = at->parentViewController()) {
        if (auto* found = qobject_cast<Container*>(const_cast<ViewController*>(at)))
            return found;
    }
    return nullptr;
}

} // namespace

ViewController::ViewController(QObject* parent)
    : QObject(parent) {}

ViewController::~ViewController() {
    // The queue is told first, while this controller's links are still in place.
    if (m_presenting)
        PresentationQueue::instance().presentedControllerGone(this);
    removeFromParentViewController();
    // The QPointer is null if a parent widget has already deleted the view, and the delete then
    // does nothing.
    delete m_view.data();
}

QWidget* ViewController::view() {
    if (m_view)
        return m_view;
    // Stored before viewDidLoad runs, so a view() call from there gets this widget instead of
    // loading another. loadView must not return null, as the result is used at once.
    m_view = loadView();
    if (m_view->objectName().isEmpty())
        m_view->setObjectName(objectName());
    viewDidLoad();
    return m_view;
}

QWidget* ViewController::loadView() {
    return new QWidget;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return orientationOfWidget(m_view);
}

void ViewController::setNeedsUpdateConstraints() {
    m_needsUpdateConstraints = true;
    // One queued call serves any number of marks. If updateConstraintsIfNeeded runs earlier, the
    // queued call still arrives and finds nothing to do. Passing this as the context drops the
    // call when the controller is destroyed first.
    if (m_updateConstraintsPosted)
        return;
    m_updateConstraintsPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateConstraintsPosted = false;
            updateConstraintsIfNeeded();
        },
        Qt::QueuedConnection);
}

void ViewController::updateConstraintsIfNeeded() {
    if (!m_needsUpdateConstraints)
        return;
    // Cleared before the update, so a mark set inside updateViewConstraints is kept and handled by
    // a later pass.
    m_needsUpdateConstraints = false;
    updateViewConstraints();
}

void ViewController::setTitle(const QString& title) {
    if (m_title == title)
        return;
    // Stored first, because the two calls below create missing items from m_title.
    m_title = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
    emit titleChanged();
}

NavigationItem* ViewController::navigationItem() {
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(m_title, this);
    return m_navigationItem;
}

TabBarItem* ViewController::tabBarItem() {
    if (!m_tabBarItem)
        m_tabBarItem = new TabBarItem(m_title, this);
    return m_tabBarItem;
}

void ViewController::setPreferredContentSize(const QSize& size) {
    if (m_preferredContentSize == size)
        return;
    m_preferredContentSize = size;
    emit preferredContentSizeChanged();
}

QList<ViewController*> ViewController::childViewControllers() const {
    return alivePointers(m_children);
}

void ViewController::addChildViewController(ViewController* child) {
    if (!child || child == this || child->m_parentViewController == this)
        return;
    // Must come before the link is overwritten: the old parent's list is found through
    // m_parentViewController.
    child->removeFromParentViewController();
    child->setParent(this);
    child->m_parentViewController = this;
    m_children.append(child);
}

// Only the controller link is cut. The QObject parent stays, so a former container still deletes
// this controller unless it is given another parent.
void ViewController::removeFromParentViewController() {
    if (ViewController* parent = m_parentViewController) {
        parent->m_children.removeAll(this);
        // Also sweeps out entries whose controllers have been destroyed.
        parent->m_children.removeAll(nullptr);
    }
    m_parentViewController = nullptr;
}

NavigationController* ViewController::navigationController() const {
    return nearest<NavigationController>(this);
}

TabBarController* ViewController::tabBarController() const {
    return nearest<TabBarController>(this);
}

SplitViewController* ViewController::splitViewController() const {
    return nearest<SplitViewController>(this);
}

// Climbs to the root of the parent chain, where m_presented and m_presenting are read, so
// controllers in one hierarchy share a single presentation.
ViewController* ViewController::presentationContext() const {
    const ViewController* at = this;
    while (at->m_parentViewController)
        at = at->m_parentViewController;
    return const_cast<ViewController*>(at);
}

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           Completion completion) {
    PresentationQueue::instance().present(this, controller, animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
    PresentationQueue::instance().dismiss(this, animated, std::move(completion));
}

ViewController* ViewController::presentedViewController() const {
    return presentationContext()->m_presented;
}

ViewController* ViewController::presentingViewController() const {
    return presentationContext()->m_presenting;
}

Storyboard* ViewController::storyboard() const {
    if (m_storyboard)
        return m_storyboard;
    if (m_parentViewController)
        return m_parentViewController->storyboard();
    // Reached only at the top of the parent chain, since a controller with a parent has already
    // asked it.
    if (m_presenting)
        return m_presenting->storyboard();
    return nullptr;
}

void ViewController::setStoryboard(Storyboard* storyboard) {
    m_storyboard = storyboard;
}

void ViewController::performSegue(const QString& identifier, const SegueSender& sender) {
    if (Storyboard* board = storyboard())
        board->performSegue(identifier, this, sender);
}

QList<ViewController*> ViewController::childViewControllersForAppearance() const {
    return childViewControllers();
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
    const Appearance done = appearing ? Appearance::Appeared : Appearance::Disappeared;
    // Ignores a direction already under way or finished, but lets a reversal through: Appearing
    // followed by begin(false) becomes Disappearing, and the end then sends viewDidDisappear with
    // no viewDidAppear before it.
    if (m_appearance == target || m_appearance == done)
        return;
    ++g_appearanceDepth;
    // Loads the view now, so that viewDidLoad comes before viewWillAppear.
    if (appearing)
        view();
    // Set before the hooks run, so a beginChildAppearance call made from one already sees the new
    // state.
    m_appearance = target;
    m_appearanceAnimated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    for (ViewController* child : childViewControllersForAppearance())
        child->beginAppearanceTransition(appearing, animated);
    // Does pending constraint work before the view shows instead of leaving it to the queued call.
    if (appearing)
        updateConstraintsIfNeeded();
    // The queue is not processed here even at depth 0, because the transition is still open until
    // its end call.
    --g_appearanceDepth;
}

void ViewController::endAppearanceTransition() {
    if (m_appearance != Appearance::Appearing && m_appearance != Appearance::Disappearing)
        return;
    ++g_appearanceDepth;
    // Read before the next line overwrites the state it depends on.
    const bool appearing = m_appearance == Appearance::Appearing;
    m_appearance = appearing ? Appearance::Appeared : Appearance::Disappeared;
    if (appearing)
        viewDidAppear(m_appearanceAnimated);
    else
        viewDidDisappear(m_appearanceAnimated);
    for (ViewController* child : childViewControllersForAppearance()) {
        // A child that came into sight during the transition still hears both calls.
        child->beginAppearanceTransition(appearing, m_appearanceAnimated);
        child->endAppearanceTransition();
    }
    // For a container with one child the depth goes 1, 2 in the child's end, back to 1 without
    // processing, then 0, where the queue runs.
    if (--g_appearanceDepth == 0)
        PresentationQueue::instance().process();
}

bool ViewController::beginChildAppearance(ViewController* child, bool appearing, bool animated) {
    if (!child)
        return false;
    switch (m_appearance) {
    // On screen there is no transition of this controller's own to carry the child, so the caller
    // must end the one begun here.
    case Appearance::Appeared:
        child->beginAppearanceTransition(appearing, animated);
        return true;
    case Appearance::Appearing:
        // The child joins the transition under way, and this controller's endAppearanceTransition
        // ends it along with the other showing children.
        if (appearing) {
            child->beginAppearanceTransition(true, animated);
            return false;
        }
        break;
    case Appearance::Disappeared:
    case Appearance::Disappearing:
        // Nothing to send yet: the child gets its calls when this controller next appears.
        if (appearing)
            return false;
        break;
    }
    // A child leaving while this controller is not fully on screen is finished at once, without
    // animation, as later calls may no longer reach it. If it is already Disappeared, both calls
    // do nothing; if it is Disappearing, only the end takes effect.
    child->beginAppearanceTransition(false, false);
    child->endAppearanceTransition();
    return false;
}

void ViewController::sendWillRotate(InterfaceOrientation orientation, double duration) {
    // An unloaded view stops the walk here, so the children and the presented controller are
    // skipped as well.
    if (!isViewLoaded())
        return;
    willRotateToInterfaceOrientation(orientation, duration);
    for (ViewController* child : childViewControllers())
        child->sendWillRotate(orientation, duration);
    if (m_presented)
        m_presented->sendWillRotate(orientation, duration);
}

// Takes the same path as sendWillRotate, but passes the orientation that was left, not the new
// one.
void ViewController::sendDidRotate(InterfaceOrientation fromOrientation) {
    if (!isViewLoaded())
        return;
    didRotateFromInterfaceOrientation(fromOrientation);
    for (ViewController* child : childViewControllers())
        child->sendDidRotate(fromOrientation);
    if (m_presented)
        m_presented->sendDidRotate(fromOrientation);
}
