/*
 * Draws a push button whose title, colour, image and background are looked up per state in hashes
 * keyed by the state flags. The state is worked out on demand from the pressed, enabled and
 * selected flags, and the current… getters feed both sizeHint() and paintEvent(), so measuring and
 * drawing agree on the content. Setters that can alter the size go through changed(), the others
 * only repaint.
 */
#include "platform/ui/Button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kImageTitleGap = 6;
constexpr qreal kFadedOpacity = 0.5;

// A combination of flags has a slot of its own: Highlighted with Selected is 1 + 4 = 5, apart from
// 1 and 4.
int key(ControlStates state) {
    return int(state.toInt());
}

} // namespace

Button::Button(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The base class emits clicked for the mouse, for Space and for click(), so tapped needs this
    // one connection.
    connect(this, &QAbstractButton::clicked, this, &Button::tapped);
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

// Tries the exact state, then the state without highlight, then normal. Highlighted with Selected
// looks up 5, 4 and 0; Disabled with Selected looks up 6 and 0, so a value set for Selected alone
// is not used there. With no entry the result is a default value: an empty string, a null pixmap
// or an invalid colour.
template <typename T> T Button::valueFor(const QHash<int, T>& values, ControlStates state) const {
    for (const ControlStates candidate :
         {state, state & ~ControlStates(ControlState::Highlighted), ControlStates()}) {
        const auto it = values.constFind(key(candidate));
        if (it != values.constEnd())
            return *it;
    }
    return T();
}

void Button::setTitle(const QString& title, ControlStates state) {
    m_titles.insert(key(state), title);
    changed();
}

// The value set for exactly this state, without the fallback that currentTitle() applies.
QString Button::title(ControlStates state) const {
    return m_titles.value(key(state));
}

void Button::setTitleColor(const QColor& color, ControlStates state) {
    m_titleColors.insert(key(state), color);
    // A colour alters neither the size nor the accessible name, so a repaint is enough.
    update();
}

QColor Button::titleColor(ControlStates state) const {
    return m_titleColors.value(key(state));
}

void Button::setImage(const QPixmap& image, ControlStates state) {
    m_images.insert(key(state), image);
    changed();
}

QPixmap Button::image(ControlStates state) const {
    return m_images.value(key(state));
}

void Button::setBackgroundImage(const QPixmap& image, ControlStates state) {
    m_backgrounds.insert(key(state), image);
    changed();
}

QPixmap Button::backgroundImage(ControlStates state) const {
    return m_backgrounds.value(key(state));
}

void Button::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The selected state may have a title or image of another size, so the geometry is updated as
    // well.
    changed();
}

ControlStates Button::state() const {
    ControlStates state;
    if (isDown())
        state |= ControlState::Highlighted;
    if (!isEnabled())
        state |= ControlState::Disabled;
    if (m_selected)
        state |= ControlState::Selected;
    return state;
}

QString Button::currentTitle() const {
    return valueFor(m_titles, state());
}

QColor Button::currentTitleColor() const {
    const QColor color = valueFor(m_titleColors, state());
    // With no colour set for the state or its fallbacks, the palette decides.
    return color.isValid() ? color : palette().color(QPalette::ButtonText);
}

QPixmap Button::currentImage() const {
    return valueFor(m_images, state());
}

QPixmap Button::currentBackgroundImage() const {
    return valueFor(m_backgrounds, state());
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped; the content is centred vertically in any case.
    m_contentAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setContentEdgeInsets(const QMargins& insets) {
    m_insets = insets;
    changed();
}

void Button::changed() {
    // The accessible name follows the title until someone sets a name of their own.
    const QString title = currentTitle();
    if (accessibleName().isEmpty() || accessibleName() == m_autoAccessibleName) {
        // Remembered so that the next change can tell this name from one set by someone else.
        m_autoAccessibleName = title;
        setAccessibleName(title);
    }
    updateGeometry();
    update();
}

// Image, gap and title side by side, as high as the taller one, plus the insets, and at least the
// background's size. An image of 20x20 and a title of 50x16 give 76x20; insets of 4 make it 84x28;
// a background of 100x24 widens it to 100x28.
QSize Button::sizeHint() const {
    const QPixmap image = currentImage();
    const QString title = currentTitle();
    const QFontMetrics metrics(font());
    int width = 0;
    int height = 0;
    if (!image.isNull()) {
        // Layout units, not pixels: a 40 pixel image with a device pixel ratio of 2 counts as 20.
        const QSize size = image.deviceIndependentSize().toSize();
        width += size.width();
        height = size.height();
    }
    if (!title.isEmpty()) {
        width += titleWidthFor(title) + (image.isNull() ? 0 : kImageTitleGap);
        height = std::max(height, metrics.height());
    }
    QSize content = QSize(width, height).grownBy(m_insets);
    const QPixmap background = currentBackgroundImage();
    if (!background.isNull())
        content = content.expandedTo(background.deviceIndependentSize().toSize());
    return content;
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ControlStates current = state();
    const bool fadedState =
        current.testAnyFlags(ControlState::Highlighted | ControlState::Disabled);

    const QPixmap background = currentBackgroundImage();
    if (!background.isNull())
        painter.drawPixmap(rect(), background);

    const QPixmap image = currentImage();
    // Looks for the exact state only. An image that comes from a fallback is drawn faded when
    // pressed or disabled, while one made for that state is drawn as it is.
    const bool imageOfItsOwn = m_images.contains(key(current));
    const QString title = currentTitle();
    const QFontMetrics metrics(font());
    const QSize imageSize = image.isNull() ? QSize() : image.deviceIndependentSize().toSize();
    const int titleWidth = title.isEmpty() ? 0 : titleWidthFor(title);
    const int gap = !image.isNull() && !title.isEmpty() ? kImageTitleGap : 0;
    const int contentWidth = imageSize.width() + gap + titleWidth;
    const QRect area = rect().marginsRemoved(m_insets);

    int x = area.left();
    if (m_contentAlignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - contentWidth) / 2;
    else if (m_contentAlignment & Qt::AlignRight)
        x = area.right() + 1 - contentWidth;

    if (!image.isNull()) {
        // The saved state keeps the opacity from reaching the title.
        painter.save();
        if (fadedState && !imageOfItsOwn)
            painter.setOpacity(kFadedOpacity);
        const QRect target(QPoint(x, area.top() + (area.height() - imageSize.height()) / 2),
                           imageSize);
        painter.drawPixmap(target, image);
        painter.restore();
        x += imageSize.width() + gap;
    }
    if (!title.isEmpty()) {
        painter.setFont(font());
        QColor color = currentTitleColor();
        // Only a disabled title without a colour of its own fades; a highlighted one keeps full
        // strength.
        if (!m_titleColors.contains(key(current)) && current.testFlag(ControlState::Disabled))
            color.setAlphaF(color.alphaF() * kFadedOpacity);
        painter.setPen(color);
        // What is left up to the right inset; a longer title ends in an ellipsis.
        const int room = area.right() + 1 - x;
        const QRect box(x, area.top(), std::min(titleWidth, room), area.height());
        const QString shown =
            titleWidth <= room ? title : metrics.elidedText(title, Qt::ElideRight, room);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if (hasFocus() && m_keyboardFocus) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width of 2, so the whole stroke stays within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

int Button::titleWidthFor(const QString& title) const {
    // Rounded up, so that the text is never cut by its own box.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title)));
}

void Button::focusInEvent(QFocusEvent* event) {
    // A ring shows where the keyboard is, not where the pointer just clicked.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, which must not count as one.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Repeats are left out, so holding the key down taps once.
    if (activates && plain && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
