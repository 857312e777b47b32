/*
 * Gives widgets a background, rounded corners and opacity by two routes. A View keeps the values
 * in its fields and paints them in paintBackground. For other widgets the static functions write
 * the palette, and a RoundedBackground child object paints the rounded shape from an event filter.
 * Fill and radius may be set in either order, because that object remembers whether the widget is
 * to be filled. Opacity is a QGraphicsOpacityEffect on both routes.
 */
#include "platform/ui/View.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

View::View(QWidget* parent)
    : QWidget(parent) {}

void View::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void View::setBackgroundPattern(const QPixmap& pattern) {
    m_pattern = pattern;
    update();
}

void View::setCornerRadius(qreal radius) {
    m_cornerRadius = std::max<qreal>(0, radius);
    update();
}

void View::setClipsToBounds(bool clips) {
    m_clipsToBounds = clips;
    update();
}

void View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
}

QPainterPath View::boundsPath() const {
    QPainterPath path;
    if (m_cornerRadius > 0)
        path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    else
        path.addRect(QRectF(rect()));
    return path;
}

void View::paintBackground(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    const QPainterPath path = boundsPath();
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillPath(path, m_backgroundColor);
    if (!m_pattern.isNull())
        painter.fillPath(path, QBrush(m_pattern));
    // The clip stays on the painter, so it shapes whatever the caller draws with it afterwards.
    // Square corners need none, since a widget's painting is already limited to its rectangle.
    if (m_clipsToBounds && m_cornerRadius > 0)
        painter.setClipPath(path);
}

void View::setAlpha(QWidget* widget, qreal alpha) {
    if (!widget)
        return;
    alpha = std::clamp<qreal>(alpha, 0, 1);
    // Only an opacity effect is reused. setGraphicsEffect deletes the effect it replaces, so a
    // widget with another kind loses it once alpha drops below 1.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (alpha >= 1) {
        // An effect renders the widget off screen first; fully opaque needs none.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

qreal View::alpha(const QWidget* widget) {
    const auto* effect =
        widget ? qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

namespace {

// Paints the rounded background of a widget that is no View, before the widget paints itself.
class RoundedBackground : public QObject {
public:
    // The widget owns this object as a QObject child. Its fill flag is read before apply can
    // switch it off, so that a later radius of 0 can restore it.
    explicit RoundedBackground(QWidget* widget)
        : QObject(widget)
        , m_filled(widget->autoFillBackground()) {
        widget->installEventFilter(this);
    }

    qreal radius() const { return m_radius; }
    void setRadius(QWidget* widget, qreal radius) {
        m_radius = radius;
        apply(widget);
    }
    // Whether the widget has a background at all.
    void setFilled(QWidget* widget, bool filled) {
        m_filled = filled;
        apply(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_radius <= 0 || !m_filled)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        QPainter painter(widget);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(widget->rect()), m_radius, m_radius);
        painter.fillPath(path, widget->palette().brush(QPalette::Window));
        // False lets the paint event go on to the widget, whose own drawing lands on top. The
        // painter here ends on return, before the widget opens one of its own.
        return false;
    }

private:
    // Qt's automatic fill covers the whole rectangle and would show behind the rounded corners, so
    // it is off while the radius is positive. With m_filled true, radius 8 turns it off and radius
    // 0 turns it on again.
    void apply(QWidget* widget) const {
        widget->setAutoFillBackground(m_radius > 0 ? false : m_filled);
        widget->update();
    }

    qreal m_radius = 0;
    bool m_filled;
};

// RoundedBackground has no Q_OBJECT, so qobject_cast cannot find it and dynamic_cast is used.
RoundedBackground* roundedBackgroundOf(const QWidget* widget) {
    for (QObject* child : widget->children()) {
        if (auto* rounded = dynamic_cast<RoundedBackground*>(child))
            return rounded;
    }
    return nullptr;
}

// A widget that is no View paints its background from its palette.
void fillFromPalette(QWidget* widget, const QBrush& brush, bool fills) {
    QPalette palette = widget->palette();
    // Set even when the widget fills with another role, because RoundedBackground paints with the
    // Window brush.
    palette.setBrush(QPalette::Window, brush);
    // Buttons and fields fill with a role of their own.
    palette.setBrush(widget->backgroundRole(), brush);
    widget->setPalette(palette);
    if (RoundedBackground* rounded = roundedBackgroundOf(widget))
        rounded->setFilled(widget, fills);
    else
        widget->setAutoFillBackground(fills);
}

} // namespace

void View::setBackgroundColor(QWidget* widget, const QColor& color) {
    if (auto* view = qobject_cast<View*>(widget))
        view->setBackgroundColor(color);
    else if (widget)
        fillFromPalette(widget, color, color.isValid() && color.alpha() > 0);
}

// TextField takes the colour of its focus line from this same role.
void View::setTintColor(QWidget* widget, const QColor& color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Highlight, color);
    widget->setPalette(palette);
}

void View::setCornerRadius(QWidget* widget, qreal radius) {
    if (auto* view = qobject_cast<View*>(widget)) {
        view->setCornerRadius(radius);
        return;
    }
    if (!widget)
        return;
    // One helper serves a widget for good: later calls only change its radius, and a radius of 0
    // leaves it installed but idle.
    RoundedBackground* rounded = roundedBackgroundOf(widget);
    if (!rounded)
        rounded = new RoundedBackground(widget);
    rounded->setRadius(widget, std::max<qreal>(0, radius));
}

qreal View::cornerRadius(const QWidget* widget) {
    if (const auto* view = qobject_cast<const View*>(widget))
        return view->cornerRadius();
    const RoundedBackground* rounded = widget ? roundedBackgroundOf(widget) : nullptr;
    return rounded ? rounded->radius() : 0;
}

// A View shows its pattern over its colour, but here both share one palette brush: the later call
// replaces the earlier, and a null pattern leaves no fill at all.
void View::setBackgroundPattern(QWidget* widget, const QPixmap& pattern) {
    if (auto* view = qobject_cast<View*>(widget))
        view->setBackgroundPattern(pattern);
    else if (widget)
        fillFromPalette(widget, pattern.isNull() ? QBrush() : QBrush(pattern), !pattern.isNull());
}
