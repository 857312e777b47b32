/*
 * Lays two buttons out as the halves of one framed control and generates their fill images from
 * the tint colour. Everything that depends on size, tint or palette is rebuilt in updateLook(),
 * which the constructor, a new tint, a resize and a palette change all run. Taps are passed on
 * with the button they came from; no selection state is changed here.
 */
#include "platform/ui/SegmentedSwitch.h"

#include "platform/ui/Button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kRadius = 4;
constexpr qreal kFrame = 1;
constexpr int kPressedAlpha = 70;

// A side's fill, rounded on the switch's outer corners only.
QPixmap sideFill(QSize size, const QColor& color, bool left) {
    // A pixmap of zero width or height is null and cannot be painted on, so a collapsed side still
    // gets one pixel.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(pixmap.rect());
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, kRadius, kRadius);
    QPainterPath square;
    // The square half covers the rounding on the inner edge: for a left side 100 wide it spans x
    // 50 to 100, leaving the corners at x 0 round.
    square.addRect(left ? bounds.adjusted(bounds.width() / 2, 0, 0, 0)
                        : bounds.adjusted(0, 0, -bounds.width() / 2, 0));
    painter.fillPath(rounded.united(square), color);
    return pixmap;
}

} // namespace

SegmentedSwitch::SegmentedSwitch(QWidget* parent)
    : View(parent)
    , m_left(new Button(this))
    , m_right(new Button(this)) {
    m_left->setObjectName(QStringLiteral("leftButton"));
    m_right->setObjectName(QStringLiteral("rightButton"));
    for (Button* button : {m_left, m_right})
        connect(button, &Button::tapped, this, [this, button] { emit buttonTapped(button); });
    updateLook();
}

void SegmentedSwitch::setTintColor(const QColor& color) {
    m_tint = color;
    updateLook();
}

QColor SegmentedSwitch::tintColor() const {
    return m_tint.isValid() ? m_tint : palette().color(QPalette::Highlight);
}

QSize SegmentedSwitch::sizeHint() const {
    const QSize left = m_left->sizeHint();
    const QSize right = m_right->sizeHint();
    // Both sides take the wider button's width, so the halves stay equal: hints of 40 and 60 give
    // sides of 84 and a total of 168.
    const int side = std::max(left.width(), right.width()) + 24;
    return {2 * side, std::max({left.height(), right.height(), 32})};
}

void SegmentedSwitch::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    updateLook();
}

void SegmentedSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        updateLook();
    View::changeEvent(event);
}

void SegmentedSwitch::updateLook() {
    // The right side takes the odd pixel: a width of 101 splits into 50 and 51. The geometry is
    // set before the fills, which are drawn at the buttons' new sizes.
    const int half = width() / 2;
    m_left->setGeometry(0, 0, half, height());
    m_right->setGeometry(half, 0, width() - half, height());
    QColor pressed = tintColor();
    pressed.setAlpha(kPressedAlpha);
    for (Button* button : {m_left, m_right}) {
        const bool left = button == m_left;
        button->setBackgroundImage(sideFill(button->size(), tintColor(), left),
                                   ControlState::Selected);
        button->setBackgroundImage(sideFill(button->size(), pressed, left),
                                   ControlState::Highlighted);
        button->setTitleColor(palette().color(QPalette::WindowText));
        button->setTitleColor(Qt::white, ControlState::Selected);
    }
    update();
}

void SegmentedSwitch::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tintColor(), kFrame));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so half its width inward keeps the whole frame inside the
    // view.
    const qreal inset = kFrame / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius,
                            kRadius);
    // The integer division matches the one in updateLook(), so the line falls where the buttons
    // meet.
    painter.drawLine(QPointF(width() / 2, 0), QPointF(width() / 2, height()));
}
