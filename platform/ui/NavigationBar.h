#pragma once

#include "platform/ui/TextAttributes.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class BarButtonItem;
class NavigationItem;
class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The bar above a navigation controller's screens, or one placed in a screen by itself. It
// shows the top item: its title (or title view) in the middle, its buttons on either side, and
// without left buttons a back button titled after the item below.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    // The items from the bottom one to the top one; the bar does not own them.
    void setItems(const QList<NavigationItem*>& items);
    QList<NavigationItem*> items() const;
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    // The colour of the buttons' titles and images (white by default).
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor& color);
    // The bar's colour under a missing background image (the panels' charcoal by default). The
    // tint is a colour or a pattern: setting the colour removes the pattern.
    QColor barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const QColor& color);
    // Tiled from the bar's top left in place of the tint colour, as a screen's background pattern
    // is from the screen's; a null picture gives the colour back.
    QPixmap barTintPattern() const { return m_barTintPattern; }
    void setBarTintPattern(const QPixmap& pattern);
    // Stretched over the bar; a null image shows the bar colour.
    QPixmap backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QPixmap& image);
    TextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TextAttributes& attributes);
    // Translucent bars let a little of what is behind them show.
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    QLabel* titleLabel() const { return m_titleLabel; }
    QAbstractButton* backButton() const;
    QAbstractButton* buttonForItem(const BarButtonItem* item) const;

    QSize sizeHint() const override;

signals:
    void backTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void clearButtons();
    QWidget* makeButton(BarButtonItem* item);
    QAbstractButton* makeTextButton(const QString& text, const QPixmap& image);
    void placeTitle();
    void restyle();

    QList<QPointer<NavigationItem>> m_items;
    QHBoxLayout* m_layout;
    QLabel* m_titleLabel;
    QPointer<QWidget> m_titleView;
    QPointer<QAbstractButton> m_backButton;
    QList<QPointer<QWidget>> m_buttons;
    QList<QPointer<QWidget>> m_customViews;
    QHash<const BarButtonItem*, QPointer<QAbstractButton>> m_itemButtons;
    QColor m_tintColor;
    QColor m_barTintColor;
    QPixmap m_barTintPattern;
    QPixmap m_backgroundImage;
    TextAttributes m_titleAttributes;
    bool m_translucent = false;
};
