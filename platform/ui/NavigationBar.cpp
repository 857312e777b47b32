/*
 * Shows the top of a list of navigation items and keeps up with it. When the items are set, or one
 * of them changes or is destroyed, rebuild discards the buttons and makes new ones from the top
 * item and the one below it. Buttons live in the horizontal layout, but the title is placed by
 * hand so that it can stay centred. Custom views and title views are borrowed: they are children
 * of the bar while shown and are released with a null parent. Text colours come from the style
 * sheet made in restyle, the background from paintEvent.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PointerLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int sideMargin = 8;
const QColor panelColor(0x17, 0x18, 0x1A);

QFont defaultTitleFont() {
    QFont font(QStringLiteral("Open Sans"));
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(17);
    return font;
}

QFont buttonFont() {
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(15);
    return font;
}

} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_titleLabel(new QLabel(this))
    , m_tintColor(Qt::white)
    , m_barTintColor(panelColor) {
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    m_layout->setSpacing(4);
    m_titleLabel->setObjectName(QStringLiteral("navigationBarTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextFormat(Qt::PlainText);
    restyle();
    rebuild();
}

NavigationBar::~NavigationBar() {
    // Views of the items stay with their items.
    for (const QPointer<QWidget>& view : m_customViews) {
        // QWidget's destructor deletes whatever is still a child, so the borrowed views must lose
        // their parent before it runs.
        if (view)
            view->setParent(nullptr);
    }
    if (m_titleView)
        m_titleView->setParent(nullptr);
}

QSize NavigationBar::sizeHint() const {
    return {320, barHeight};
}

void NavigationBar::setItems(const QList<NavigationItem*>& items) {
    for (const QPointer<NavigationItem>& item : m_items) {
        // Without this, an item that left the bar would go on triggering rebuilds, and one that
        // stays would be connected twice.
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_items.clear();
    for (NavigationItem* item : items) {
        if (!item)
            continue;
        m_items.append(item);
        connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
        // Qt clears QPointers before it emits destroyed, so this rebuild already finds the item
        // null in m_items.
        connect(item, &QObject::destroyed, this, &NavigationBar::rebuild);
    }
    rebuild();
}

QList<NavigationItem*> NavigationBar::items() const {
    return alivePointers(m_items);
}

NavigationItem* NavigationBar::topItem() const {
    const QList<NavigationItem*> list = items();
    return list.isEmpty() ? nullptr : list.last();
}

// With three items this is the second one; a single item has nothing to go back to and gives null.
NavigationItem* NavigationBar::backItem() const {
    const QList<NavigationItem*> list = items();
    return list.size() < 2 ? nullptr : list.at(list.size() - 2);
}

void NavigationBar::setTintColor(const QColor& color) {
    m_tintColor = color.isValid() ? color : QColor(Qt::white);
    restyle();
}

void NavigationBar::setBarTintColor(const QColor& color) {
    // An invalid colour stands for the default, here and in setTintColor.
    m_barTintColor = color.isValid() ? color : panelColor;
    m_barTintPattern = QPixmap();
    update();
}

void NavigationBar::setBarTintPattern(const QPixmap& pattern) {
    m_barTintPattern = pattern;
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap& image) {
    m_backgroundImage = image;
    update();
}

void NavigationBar::setTitleTextAttributes(const TextAttributes& attributes) {
    m_titleAttributes = attributes;
    restyle();
}

void NavigationBar::setTranslucent(bool translucent) {
    m_translucent = translucent;
    update();
}

QAbstractButton* NavigationBar::backButton() const {
    return m_backButton;
}

// Null for an item shown by its custom view, since only buttons made here enter the hash, and for
// an item that is not in the bar.
QAbstractButton* NavigationBar::buttonForItem(const BarButtonItem* item) const {
    return m_itemButtons.value(item);
}

void NavigationBar::restyle() {
    m_titleLabel->setFont(m_titleAttributes.font.value_or(defaultTitleFont()));
    const QColor title = m_titleAttributes.color.value_or(QColor(Qt::white));
    QColor pressed = m_tintColor;
    // HexArgb is what carries this alpha into the style sheet: a white tint gives #99ffffff for
    // the pressed state.
    pressed.setAlphaF(0.6f);
    setStyleSheet(
        QStringLiteral("#navigationBarTitle { color: %1; background: transparent; }"
                       "QToolButton { color: %2; background: transparent; border: none;"
                       " padding: 4px 8px; }"
                       "QToolButton:pressed { color: %3; }"
                       "QToolButton:disabled { color: #84858A; }"
                       "QToolButton:focus { border: 1px solid #E90800; border-radius: 4px; }")
            .arg(title.name(QColor::HexArgb), m_tintColor.name(QColor::HexArgb),
                 pressed.name(QColor::HexArgb)));
}

// Leaves the layout empty and gives back the borrowed views. Buttons made here are deleted, custom
// views only released. rebuild relies on this to start from nothing.
void NavigationBar::clearButtons() {
    for (const QPointer<QWidget>& view : m_customViews) {
        if (view) {
            m_layout->removeWidget(view);
            view->setParent(nullptr);
        }
    }
    m_customViews.clear();
    // A button may be the one whose tap led here: it goes once its signal has returned.
    for (const QPointer<QWidget>& button : m_buttons) {
        if (button) {
            m_layout->removeWidget(button);
            // Hidden now because deleteLater leaves it a child of the bar until control is back in
            // the event loop.
            button->hide();
            button->deleteLater();
        }
    }
    m_buttons.clear();
    m_itemButtons.clear();
    m_backButton = nullptr;
    // What remains is not a widget of ours but items such as the stretch. takeAt passes ownership
    // to the caller, hence the delete.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    // If the next top item has the same title view, rebuild simply takes it in again.
    if (m_titleView) {
        m_titleView->setParent(nullptr);
        m_titleView = nullptr;
    }
}

// Makes both the item buttons and the back button, and records them in m_buttons, through which
// clearButtons finds them again.
QAbstractButton* NavigationBar::makeTextButton(const QString& text, const QPixmap& image) {
    auto* button = new QToolButton(this);
    button->setFont(buttonFont());
    button->setCursor(Qt::PointingHandCursor);
    if (!image.isNull()) {
        button->setIcon(QIcon(image));
        // The size is in device-independent pixels: a picture 48 pixels wide with a ratio of 2 is
        // shown 24 wide, not 48.
        button->setIconSize(image.deviceIndependentSize().toSize());
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                                  : Qt::ToolButtonTextBesideIcon);
    }
    button->setText(text);
    // A layout shows new children of a shown bar only later; the bar must be right at once.
    button->show();
    m_buttons.append(button);
    return button;
}

QWidget* NavigationBar::makeButton(BarButtonItem* item) {
    if (QWidget* custom = item->customView()) {
        // setParent hides a widget even if it was visible before, so show has to follow.
        custom->setParent(this);
        custom->show();
        m_customViews.append(custom);
        return custom;
    }
    QAbstractButton* button = makeTextButton(item->title(), item->image());
    if (!item->objectName().isEmpty())
        button->setObjectName(item->objectName());
    button->setEnabled(item->isEnabled());
    // The button's deletion is deferred, so the item may be gone before it; the click then does
    // nothing.
    const QPointer<BarButtonItem> guarded = item;
    connect(button, &QAbstractButton::clicked, this, [guarded] {
        if (guarded)
            guarded->trigger();
    });
    m_itemButtons.insert(item, button);
    return button;
}

// Runs from scratch at every change: left buttons or a back button, then the stretch, then the
// right buttons, and the title last. Without a top item the bar is left with an empty label.
void NavigationBar::rebuild() {
    clearButtons();
    NavigationItem* top = topItem();
    if (!top) {
        m_titleLabel->clear();
        return;
    }
    const QList<BarButtonItem*> left = top->leftBarButtonItems();
    for (BarButtonItem* item : left)
        m_layout->addWidget(makeButton(item), 0, Qt::AlignVCenter);
    // Left buttons of the top item take the place of the back button. Over an item titled "Home"
    // it reads "‹ Home", over an untitled one the translated "Back".
    if (left.isEmpty() && !top->hidesBackButton()) {
        if (NavigationItem* back = backItem()) {
            const QString title = back->title().isEmpty() ? tr("Back") : back->title();
            m_backButton = makeTextButton(QStringLiteral("\u2039 ") + title, QPixmap());
            m_backButton->setObjectName(QStringLiteral("navigationBarBackButton"));
            connect(m_backButton, &QAbstractButton::clicked, this, &NavigationBar::backTapped);
            m_layout->addWidget(m_backButton, 0, Qt::AlignVCenter);
        }
    }
    // Takes up the free width, which holds the left buttons to one edge and the right ones to the
    // other.
    m_layout->addStretch(1);
    for (BarButtonItem* item : top->rightBarButtonItems())
        m_layout->addWidget(makeButton(item), 0, Qt::AlignVCenter);

    m_titleView = top->titleView();
    m_titleLabel->setVisible(!m_titleView);
    m_titleLabel->setText(top->title());
    if (m_titleView) {
        m_titleView->setParent(this);
        m_titleView->show();
    }
    // Lays the buttons out now instead of at the next layout event. placeTitle follows because its
    // raise must come after the new buttons are made, or they would lie above the title.
    m_layout->activate();
    placeTitle();
}

void NavigationBar::placeTitle() {
    // The title sits in the middle of the bar, whatever the buttons on either side take.
    QWidget* title = m_titleView ? m_titleView.data() : m_titleLabel;
    // Leaves 120 on either side: in a bar 320 wide the title gets at most 80, and below 240 the
    // limit stays at 0. A title of 60 by 20 in that bar lands at x 130, y 12.
    QSize size = title->sizeHint().boundedTo(QSize(std::max(width() - 2 * 120, 0), barHeight));
    title->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (barHeight - size.height()) / 2), size));
    title->raise();
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTitle();
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Applies to everything painted below, the background image included.
    painter.setOpacity(m_translucent ? 0.85 : 1.0);
    if (m_backgroundImage.isNull()) {
        painter.fillRect(rect(), m_barTintColor);
        // Painted over the tint colour, which therefore shows through transparent parts of the
        // pattern.
        if (!m_barTintPattern.isNull())
            painter.fillRect(rect(), QBrush(m_barTintPattern));
        // A dark line along the bottom edge; a background image is drawn without it.
        painter.fillRect(0, height() - 1, width(), 1, QColor(0x0F, 0x10, 0x11));
    } else {
        painter.drawPixmap(rect(), m_backgroundImage);
    }
}
