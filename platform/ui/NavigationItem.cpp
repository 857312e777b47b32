#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

namespace {

QList<BarButtonItem*> alive(const QList<QPointer<BarButtonItem>>& items) {
    QList<BarButtonItem*> list;
    for (const QPointer<BarButtonItem>& item : items) {
        if (item)
            list.append(item);
    }
    return list;
}

QList<QPointer<BarButtonItem>> guarded(const QList<BarButtonItem*>& items) {
    QList<QPointer<BarButtonItem>> list;
    for (BarButtonItem* item : items) {
        if (item)
            list.append(item);
    }
    return list;
}

} // namespace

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
    if (m_titleView == view)
        return;
    delete m_titleView.data();
    m_titleView = view;
    emit changed();
}

QList<BarButtonItem*> NavigationItem::leftBarButtonItems() const {
    return alive(m_left);
}

BarButtonItem* NavigationItem::leftBarButtonItem() const {
    const QList<BarButtonItem*> items = leftBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item) {
    setLeftBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>());
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items) {
    adopt(items);
    m_left = guarded(items);
    emit changed();
}

QList<BarButtonItem*> NavigationItem::rightBarButtonItems() const {
    return alive(m_right);
}

BarButtonItem* NavigationItem::rightBarButtonItem() const {
    const QList<BarButtonItem*> items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item) {
    setRightBarButtonItems(item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>());
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items) {
    adopt(items);
    m_right = guarded(items);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (m_hidesBackButton == hides)
        return;
    m_hidesBackButton = hides;
    emit changed();
}

void NavigationItem::adopt(const QList<BarButtonItem*>& items) {
    for (BarButtonItem* item : items) {
        if (!item)
            continue;
        if (!item->parent())
            item->setParent(this);
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed,
                Qt::UniqueConnection);
    }
}
