/*
 * Holds one screen's title, title view and side buttons, and emits changed when they are edited.
 * Buttons feed the same signal, because adopt connects each one's own changed to it. The setters
 * for either side meet in replace, and the lists hold guarded pointers, so the getters return just
 * the buttons still alive.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PointerLists.h"

NavigationItem::NavigationItem(const QString& title, QObject* parent)
    : QObject(parent)
    , m_title(title) {}

NavigationItem::~NavigationItem() {
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString& title) {
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view) {
    // Setting the view already held must stop here, or the next step would delete it.
    if (m_titleView == view)
        return;
    delete m_titleView.data();
    m_titleView = view;
    emit changed();
}

QList<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return alivePointers(m_left);
}

BarButtonItem* NavigationItem::leftBarButtonItem() const {
    return leftBarButtonItems().value(0);
}

// Null clears the side: adopt skips it and guardedPointers drops it, which leaves an empty list.
void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    setLeftBarButtonItems({item});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items) {
    replace(m_left, items);
}

QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return alivePointers(m_right);
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
    return rightBarButtonItems().value(0);
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    setRightBarButtonItems({item});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items) {
    replace(m_right, items);
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit changed();
}

void NavigationItem::replace(QList<QPointer<BarButtonItem>>& side,
                             const QList<BarButtonItem*>& items) {
    adopt(items);
    side = guardedPointers(items);
    emit changed();
}

void NavigationItem::adopt(const QList<BarButtonItem*>& items) {
    for (BarButtonItem* item : items) {
        if (!item)
            continue;
        if (!item->parent())
            item->setParent(this);
        // A button set a second time keeps one connection, so its change is not announced twice.
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed,
                Qt::UniqueConnection);
    }
}
