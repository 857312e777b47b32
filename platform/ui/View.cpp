#include "platform/ui/View.h"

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
    if (m_clipsToBounds && m_cornerRadius > 0)
        painter.setClipPath(path);
}

void View::setAlpha(QWidget* widget, qreal alpha) {
    if (!widget)
        return;
    alpha = std::clamp<qreal>(alpha, 0, 1);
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

// A widget that is no View paints its background from its palette.
void fillFromPalette(QWidget* widget, const QBrush& brush, bool fills) {
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, brush);
    widget->setPalette(palette);
    widget->setAutoFillBackground(fills);
}

} // namespace

void View::setBackgroundColor(QWidget* widget, const QColor& color) {
    if (auto* view = qobject_cast<View*>(widget))
        view->setBackgroundColor(color);
    else if (widget)
        fillFromPalette(widget, color, color.isValid() && color.alpha() > 0);
}

void View::setBackgroundPattern(QWidget* widget, const QPixmap& pattern) {
    if (auto* view = qobject_cast<View*>(widget))
        view->setBackgroundPattern(pattern);
    else if (widget)
        fillFromPalette(widget, pattern.isNull() ? QBrush() : QBrush(pattern), !pattern.isNull());
}
