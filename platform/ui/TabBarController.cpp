/*
 * Shows one of several child controllers above a tab bar and keeps m_selectedIndex, the bar's
 * selection and the visible view in agreement. A tap arrives in tabTapped(), which either pops the
 * current navigation stack or goes through setSelectedIndex(); showSelected() then swaps the views
 * between the begin and end of the appearance calls. The bar and the content area exist once
 * loadView() has run, so earlier changes are just stored and applied there.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/ContainerView.h"
#include "platform/ui/FocusHandOver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PointerLists.h"
#include "platform/ui/TabBar.h"

TabBarController::TabBarController(QObject* parent)
    : ViewController(parent) {}

TabBarController::~TabBarController() = default;

void TabBarController::setViewControllers(const QList<ViewController*>& controllers) {
    // Taken before m_controllers is replaced. The shown controller is told it disappears even if
    // the new list contains it, and the selected one is told it appears at the end.
    ViewController* shown = selectedViewController();
    if (shown && beginChildAppearance(shown, false, false))
        shown->endAppearanceTransition();
    for (ViewController* old : viewControllers()) {
        if (controllers.contains(old))
            continue;
        old->removeFromParentViewController();
        // Those owned elsewhere are left alone; deleteLater() keeps the rest valid for callers
        // still on the stack.
        if (old->parent() == this)
            old->deleteLater();
    }
    m_controllers.clear();
    for (ViewController* controller : controllers) {
        addChildViewController(controller);
        m_controllers.append(controller);
    }
    // A new list starts at its first tab, whichever was selected before.
    m_selectedIndex = m_controllers.isEmpty() ? -1 : 0;
    if (m_tabBar) {
        QList<TabBarItem*> items;
        for (ViewController* controller : viewControllers())
            items.append(controller->tabBarItem());
        m_tabBar->setItems(items);
        // setItems() may have kept an older position that still fits, so the bar's selection is
        // set explicitly.
        m_tabBar->setSelectedIndex(m_selectedIndex);
    }
    if (!isViewLoaded())
        return;
    showSelected();
    if (ViewController* selected = selectedViewController()) {
        if (beginChildAppearance(selected, true, false))
            selected->endAppearanceTransition();
    }
}

QList<ViewController*> TabBarController::viewControllers() const {
    return alivePointers(m_controllers);
}

ViewController* TabBarController::selectedViewController() const {
    return m_selectedIndex >= 0 && m_selectedIndex < m_controllers.size()
               ? m_controllers.at(m_selectedIndex).data()
               : nullptr;
}

void TabBarController::setSelectedViewController(ViewController* controller) {
    // A controller that is not among the tabs gives -1 and changes nothing.
    const qsizetype index = m_controllers.indexOf(controller);
    if (index >= 0)
        setSelectedIndex(int(index));
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= m_controllers.size() || index == m_selectedIndex)
        return;
    ViewController* from = selectedViewController();
    ViewController* to = m_controllers.at(index);
    m_selectedIndex = index;
    if (m_tabBar)
        m_tabBar->setSelectedIndex(index);
    // Before loading, the index alone is stored: no appearance calls are made and
    // didSelectViewController() is not emitted.
    if (!isViewLoaded())
        return;
    // Creates the incoming view up front, so loading it does not fall between the begin and end
    // calls below.
    to->view();
    // Both transitions begin before the swap and end after it, the leaving controller first each
    // time.
    const bool endFrom = beginChildAppearance(from, false, false);
    const bool endTo = beginChildAppearance(to, true, false);
    showSelected();
    if (endFrom)
        from->endAppearanceTransition();
    if (endTo)
        to->endAppearanceTransition();
    emit didSelectViewController(to);
}

void TabBarController::tabTapped(int index) {
    // Tapping the current tab returns a navigation controller to its root; for other kinds of
    // controller it does nothing.
    if (index == m_selectedIndex) {
        if (auto* navigation = qobject_cast<NavigationController*>(selectedViewController()))
            navigation->popToRootViewController(true);
        return;
    }
    setSelectedIndex(index);
}

TabBar* TabBarController::tabBar() {
    // Called for its effect: loading the view is what creates m_tabBar.
    view();
    return m_tabBar;
}

// Just the selected child takes part in appearance changes, so those behind hidden tabs are not
// told they appear.
QList<ViewController*> TabBarController::childViewControllersForAppearance() const {
    ViewController* selected = selectedViewController();
    return selected ? QList<ViewController*>{selected} : QList<ViewController*>();
}

QWidget* TabBarController::loadView() {
    auto* container = new ContainerView([this] { layoutViews(); });
    m_content = new QWidget(container);
    m_content->setObjectName(QStringLiteral("tabBarContent"));
    m_tabBar = new TabBar(container);
    QList<TabBarItem*> items;
    for (ViewController* controller : viewControllers())
        items.append(controller->tabBarItem());
    // Items go in before the index, because a bar without items rejects index 0 as out of range.
    m_tabBar->setItems(items);
    m_tabBar->setSelectedIndex(m_selectedIndex);
    connect(m_tabBar, &TabBar::itemTapped, this, &TabBarController::tabTapped);
    // Works through m_content instead of view(), so it can run before the container has been
    // returned.
    showSelected();
    return container;
}

void TabBarController::showSelected() {
    ViewController* selected = selectedViewController();
    QWidget* shown = selected && m_content ? selected->view() : nullptr;
    if (shown) {
        if (shown->parentWidget() != m_content)
            shown->setParent(m_content);
        shown->setGeometry(m_content->rect());
        shown->show();
    }
    // Shown before the others hide, so it can take the focus they hold.
    for (ViewController* controller : viewControllers()) {
        // Skipping unloaded controllers means a tab that was not opened yet does not build its
        // view here.
        if (controller == selected || !controller->isViewLoaded())
            continue;
        FocusHandOver::fromLeavingTo(controller->view(), shown);
        controller->view()->hide();
    }
}

void TabBarController::layoutViews() {
    QWidget* container = isViewLoaded() ? view() : nullptr;
    // The layout callback needs all three widgets, so nothing happens until loading is complete.
    if (!container || !m_content || !m_tabBar)
        return;
    const int bar = TabBar::barHeight;
    // In a container 600 high the content gets 544 and the bar takes the 56 below it, starting at
    // 544.
    m_content->setGeometry(0, 0, container->width(), container->height() - bar);
    m_tabBar->setGeometry(0, container->height() - bar, container->width(), bar);
    if (ViewController* selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->view()->setGeometry(m_content->rect());
}
