/*
 * Lays out up to two child controllers next to each other and keeps m_masterHidden in step with
 * the container's shape. The ContainerView callback and the setters for children, column width and
 * delegate all lead to layoutViews(), which asks shouldHideMaster(), sets geometry and visibility,
 * and reports the master's appearance when the answer flips. Before the view is loaded the setters
 * just store their values, and loadView() picks them up later.
 */
#include "platform/ui/SplitViewController.h"

#include "platform/ui/ContainerView.h"
#include "platform/ui/SplitViewControllerDelegate.h"

#include <cmath>

SplitViewController::SplitViewController(QObject* parent)
    : ViewController(parent) {}

SplitViewController::~SplitViewController() = default;

void SplitViewController::setViewControllers(const QList<ViewController*>& controllers) {
    for (ViewController* old : viewControllers()) {
        // A controller found in both the old and the new list keeps its parent and is not deleted.
        if (controllers.contains(old))
            continue;
        if (beginChildAppearance(old, false, false))
            old->endAppearanceTransition();
        old->removeFromParentViewController();
        // A controller that has been given another parent stays alive. deleteLater() keeps the
        // others valid until control is back in the event loop, so code still on the stack may use
        // them.
        if (old->parent() == this)
            old->deleteLater();
    }
    // value() yields null past the end: an empty list clears both columns, a single controller
    // leaves the detail empty, and entries after the second are ignored.
    m_master = controllers.value(0);
    m_detail = controllers.value(1);
    for (ViewController* controller : viewControllers())
        addChildViewController(controller);
    if (!isViewLoaded())
        return;
    for (ViewController* controller : viewControllers()) {
        controller->view()->setParent(view());
        controller->view()->show();
    }
    layoutViews();
    // Needs layoutViews() to have run, because childViewControllersForAppearance() leaves out the
    // master by the m_masterHidden value set there.
    for (ViewController* controller : childViewControllersForAppearance()) {
        if (beginChildAppearance(controller, true, false))
            controller->endAppearanceTransition();
    }
}

// The QPointers turn null when a controller is deleted elsewhere, so the list holds living ones.
// With a detail alone, its first entry is the detail.
QList<ViewController*> SplitViewController::viewControllers() const {
    QList<ViewController*> list;
    if (m_master)
        list.append(m_master);
    if (m_detail)
        list.append(m_detail);
    return list;
}

ViewController* SplitViewController::masterViewController() const {
    return m_master;
}

ViewController* SplitViewController::detailViewController() const {
    return m_detail;
}

void SplitViewController::setMasterColumnWidth(double width) {
    // NaN, infinite and negative widths leave the old width in place; zero is accepted.
    if (!std::isfinite(width) || width < 0)
        return;
    m_masterColumnWidth = width;
    layoutViews();
}

SplitViewControllerDelegate* SplitViewController::delegate() const {
    return m_delegate.get();
}

void SplitViewController::setDelegate(SplitViewControllerDelegate* delegate) {
    m_delegate = delegate;
    layoutViews();
}

QList<ViewController*> SplitViewController::childViewControllersForAppearance() const {
    QList<ViewController*> list;
    if (m_master && !m_masterHidden)
        list.append(m_master);
    if (m_detail)
        list.append(m_detail);
    return list;
}

QWidget* SplitViewController::loadView() {
    auto* container = new ContainerView([this] { layoutViews(); });
    for (ViewController* controller : viewControllers()) {
        controller->view()->setParent(container);
        controller->view()->show();
    }
    // Takes the first answer from the status bar, as the container has not been laid out yet.
    // layoutViews() asks again with the container's own shape.
    m_masterHidden = shouldHideMaster(statusBarOrientation());
    return container;
}

bool SplitViewController::shouldHideMaster(InterfaceOrientation orientation) {
    if (!m_master)
        return true;
    // A default delegate on the stack supplies the portrait rule, so that rule is written in one
    // place.
    SplitViewControllerDelegate fallback;
    SplitViewControllerDelegate* asked = delegate() ? delegate() : &fallback;
    return asked->shouldHideViewController(*this, m_master, orientation);
}

void SplitViewController::layoutViews() {
    QWidget* container = isViewLoaded() ? view() : nullptr;
    if (!container)
        return;
    // The window's aspect decides, so a resize that turns it shows or hides the master.
    const bool hide = shouldHideMaster(orientationOfWidget(container));
    const bool changed = hide != m_masterHidden && m_master;
    m_masterHidden = hide;
    // The transition begins before the geometry and visibility change and ends after both, so the
    // master's appearance calls enclose the actual change.
    const bool endMaster = changed && beginChildAppearance(m_master, !hide, false);
    // With a width of 320.4 the column is 320 pixels, and in a container 1024 wide the detail
    // starts at 320 and gets 704. With the master hidden it starts at 0 and gets all 1024.
    const int masterWidth = m_masterHidden ? 0 : int(std::lround(m_masterColumnWidth));
    if (m_master && m_master->isViewLoaded()) {
        m_master->view()->setGeometry(0, 0, masterWidth, container->height());
        m_master->view()->setVisible(!m_masterHidden);
    }
    if (m_detail && m_detail->isViewLoaded())
        m_detail->view()->setGeometry(masterWidth, 0, container->width() - masterWidth,
                                      container->height());
    if (endMaster)
        m_master->endAppearanceTransition();
}
