#pragma once

#include "platform/ui/TabBarItem.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class TabBarAppearance;

// The row of tabs under a tab bar controller's screens, centred in the bar. A tap (mouse,
// touch, or Space on the focused tab) reports the tab; the controller selects it.
class TabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static constexpr int tabWidth = 112;

    // The look shared by all bars; the same object as TabBarAppearance::shared().
    static TabBarAppearance& appearance();

    explicit TabBar(QWidget* parent = nullptr);

    // The bar does not own the items.
    void setItems(const QList<TabBarItem*>& items);
    QList<TabBarItem*> items() const;
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    TabBarItem* selectedItem() const;

    // This bar's own pictures, before the appearance's.
    QPixmap backgroundImage() const;
    void setBackgroundImage(const QPixmap& image);
    QPixmap selectionIndicatorImage() const;
    void setSelectionIndicatorImage(const QPixmap& image);

    // What a title is drawn with: the item's attributes, else the appearance's, else the
    // platform's look (Open Sans 12 px, grey, the accent when selected).
    TextAttributes titleAttributes(const TabBarItem* item, TabBarItem::State state) const;

    QAbstractButton* buttonAt(int index) const;
    QSize sizeHint() const override;

signals:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeButtons();
    void refuseHandedOnFocus(QWidget* old, QWidget* now);

    QList<QPointer<TabBarItem>> m_items;
    QList<QPointer<QAbstractButton>> m_buttons;
    int m_selectedIndex = -1;
    QPixmap m_backgroundImage;
    QPixmap m_selectionIndicatorImage;
};
