/*
 * Draws a centred row of tabs and reports taps without selecting anything itself. rebuild()
 * matches the number of buttons to m_items, and each button reads its picture, title look and
 * selected state back from the bar while painting, so a change of state needs just a repaint.
 * Looks are resolved from the item or bar first, then from the shared TabBarAppearance, then from
 * the constants here. A tap leaves through itemTapped(), and the owner answers with
 * setSelectedIndex().
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/PointerLists.h"
#include "platform/ui/TabBarAppearance.h"

#include "platform/foundation/MainThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

const QColor panelColor(0x17, 0x18, 0x1A);
const QColor normalTitleColor(0x95, 0x95, 0x95);
const QColor accentColor(0xE9, 0x08, 0x00);
// The picture's part of the tab, measured from the top. The title gets what remains less 2 pixels:
// 56 - 34 - 2 = 20.
constexpr int imageArea = 34;

QFont defaultTitleFont() {
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(12);
    return font;
}

// One tab: its picture above its title, both as the bar says for the tab's state.
class TabBarButton : public QAbstractButton {
public:
    TabBarButton(TabBar* bar, int index)
        : QAbstractButton(bar)
        , m_bar(bar)
        , m_index(index) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return {TabBar::tabWidth, TabBar::barHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QList<TabBarItem*> items = m_bar->items();
        // items() leaves out deleted items, so it can be shorter than the row of buttons until the
        // next rebuild().
        if (m_index >= items.size())
            return;
        const TabBarItem* item = items.at(m_index);
        const bool selected = m_bar->selectedIndex() == m_index;
        const TabBarItem::State state =
            selected ? TabBarItem::State::Selected : TabBarItem::State::Normal;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (isDown())
            painter.setOpacity(0.6);
        if (selected) {
            const QPixmap indicator = m_bar->selectionIndicatorImage();
            if (!indicator.isNull())
                painter.drawPixmap(rect(), indicator);
        }
        const QPixmap image = item->imageForState(state);
        if (!image.isNull()) {
            // Shrinks a picture to fit but does not enlarge it. A 68x68 picture becomes 34x34; a
            // 24x24 one would be scaled to 34x34 and is bounded back to 24x24.
            const QSizeF size = image.deviceIndependentSize()
                                    .scaled(QSizeF(width(), imageArea), Qt::KeepAspectRatio)
                                    .boundedTo(image.deviceIndependentSize());
            // Centres the picture across the tab and between 6 and 34 pixels from the top. One 24
            // high starts at 6 + (28 - 24) / 2 = 8, and one 34 high at 3.
            const QRectF target(
                QPointF((width() - size.width()) / 2.0, 6 + (imageArea - 6 - size.height()) / 2.0),
                size);
            painter.drawPixmap(target, image, QRectF(image.rect()));
        }
        const TextAttributes attributes = m_bar->titleAttributes(item, state);
        painter.setFont(attributes.font.value_or(defaultTitleFont()));
        painter.setPen(attributes.color.value_or(selected ? accentColor : normalTitleColor));
        painter.drawText(QRect(0, imageArea, width(), height() - imageArea - 2),
                         Qt::AlignHCenter | Qt::AlignVCenter, item->title());
        if (hasFocus()) {
            // Undoes the dimming of a pressed tab, so the focus ring keeps its full strength.
            painter.setOpacity(1.0);
            painter.setPen(QPen(accentColor, 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
        }
    }

private:
    TabBar* m_bar;
    int m_index;
};

} // namespace

TabBarAppearance& TabBar::appearance() {
    return TabBarAppearance::shared();
}

TabBar::TabBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // update() repaints the bar's own background; rebuild() repaints the buttons, which are
    // separate widgets.
    connect(&appearance(), &TabBarAppearance::changed, this, [this] {
        update();
        rebuild();
    });
    connect(qApp, &QApplication::focusChanged, this, &TabBar::refuseHandedOnFocus);
}

void TabBar::refuseHandedOnFocus(QWidget* old, QWidget* now) {
    // Qt hands the focus of a widget that hides to the next one in the chain, often a tab far
    // from where the person is; a tab then rings and takes Space for a screen it does not show.
    // Only Tab, a click or a programme choosing the tab may focus it.
    const auto isTab = [now](const QPointer<QAbstractButton>& button) { return button == now; };
    // Goes on when the focus came from a widget no longer visible and landed on one of this bar's
    // own tabs.
    if (!now || !old || old->isVisible() || std::none_of(m_buttons.begin(), m_buttons.end(), isTab))
        return;
    MainThread::post(now, [now] {
        // Asked again because the focus can have moved on by the time the posted call runs.
        if (now->hasFocus())
            now->clearFocus();
    });
}

QSize TabBar::sizeHint() const {
    // An empty bar still asks for the width of one tab: 112 for none or one, 336 for three.
    return {tabWidth * int(std::max<qsizetype>(m_items.size(), 1)), barHeight};
}

void TabBar::setItems(const QList<TabBarItem*>& items) {
    // Drops this bar's connections to the old items, so an item that is also in the new list is
    // not connected twice.
    for (const QPointer<TabBarItem>& item : m_items) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_items.clear();
    for (TabBarItem* item : items) {
        m_items.append(item);
        if (item)
            connect(item, &TabBarItem::changed, this, [this] { rebuild(); });
    }
    // The selection stays by position while it fits. With index 2 and two new items it becomes 0,
    // with no items -1; an index of -1 stays -1.
    if (m_selectedIndex >= m_items.size())
        m_selectedIndex = m_items.isEmpty() ? -1 : 0;
    rebuild();
}

QList<TabBarItem*> TabBar::items() const {
    return alivePointers(m_items);
}

// -1 clears the selection, and other indexes out of range are ignored. No signal is sent, so the
// owner can call this in answer to itemTapped() without a loop.
void TabBar::setSelectedIndex(int index) {
    if (index < -1 || index >= m_items.size() || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    for (const QPointer<QAbstractButton>& button : m_buttons) {
        if (button)
            button->update();
    }
}

TabBarItem* TabBar::selectedItem() const {
    return m_selectedIndex >= 0 && m_selectedIndex < m_items.size() ? m_items.at(m_selectedIndex)
                                                                    : nullptr;
}

QPixmap TabBar::backgroundImage() const {
    // A null pixmap counts as not set, so setting one returns the bar to the shared picture.
    return m_backgroundImage.isNull() ? appearance().backgroundImage() : m_backgroundImage;
}

void TabBar::setBackgroundImage(const QPixmap& image) {
    m_backgroundImage = image;
    update();
}

QPixmap TabBar::selectionIndicatorImage() const {
    return m_selectionIndicatorImage.isNull() ? appearance().selectionIndicatorImage()
                                              : m_selectionIndicatorImage;
}

void TabBar::setSelectionIndicatorImage(const QPixmap& image) {
    m_selectionIndicatorImage = image;
    rebuild();
}

// Colour and font are settled separately. If neither the item nor the appearance gives a selected
// colour, it stays unset and the button falls back to accentColor. A font goes one step further: a
// shared 14 pixel font set for the normal state alone also serves selected tabs that have none.
// The recursion stops there, as the normal state does not recurse.
TextAttributes TabBar::titleAttributes(const TabBarItem* item, TabBarItem::State state) const {
    TextAttributes attributes = item ? item->titleTextAttributes(state) : TextAttributes();
    const TextAttributes shared = appearance().titleTextAttributes(state);
    if (!attributes.color)
        attributes.color = shared.color;
    if (!attributes.font)
        attributes.font = shared.font;
    // The selected state takes what it does not give from the normal one.
    if (state == TabBarItem::State::Selected && !attributes.font)
        attributes.font = titleAttributes(item, TabBarItem::State::Normal).font;
    return attributes;
}

QAbstractButton* TabBar::buttonAt(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index).data() : nullptr;
}

// Adds and removes buttons at the end, so the index each one captured at its creation stays right.
// Going from five items to three drops the last two and reuses the rest.
void TabBar::rebuild() {
    const qsizetype count = m_items.size();
    while (m_buttons.size() > count) {
        // Deleted later because the click of this very button may have led here.
        if (QAbstractButton* button = m_buttons.takeLast())
            button->deleteLater();
    }
    while (m_buttons.size() < count) {
        const int index = int(m_buttons.size());
        auto* button = new TabBarButton(this, index);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(index));
        connect(button, &QAbstractButton::clicked, this, [this, index] { emit itemTapped(index); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        m_buttons.append(button);
    }
    for (qsizetype index = 0; index < count; ++index) {
        if (QAbstractButton* button = m_buttons.at(index)) {
            // The button paints its title itself and has no text set, so assistive tools get the
            // title from here.
            button->setAccessibleName(m_items.at(index) ? m_items.at(index)->title() : QString());
            button->update();
        }
    }
    placeButtons();
}

void TabBar::placeButtons() {
    const int count = int(m_buttons.size());
    // Three tabs in a bar 800 wide start at (800 - 336) / 2 = 232, then 344 and 456. In a bar
    // narrower than its tabs this is negative and the row runs over both edges equally.
    const int left = (width() - count * tabWidth) / 2;
    for (int index = 0; index < count; ++index) {
        if (QAbstractButton* button = m_buttons.at(index))
            button->setGeometry(left + index * tabWidth, 0, tabWidth, barHeight);
    }
}

void TabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void TabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap background = backgroundImage();
    if (background.isNull()) {
        painter.fillRect(rect(), panelColor);
        painter.fillRect(0, 0, width(), 1, QColor(0x2C, 0x31, 0x34));
    } else {
        painter.drawPixmap(rect(), background);
    }
}
