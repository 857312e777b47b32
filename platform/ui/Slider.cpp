/*
 * Keeps a value in a range, draws it as a thumb on a track, and turns mouse and key input into
 * value changes and control events for registered targets. The value itself changes at once, while
 * a separately stored shown value may glide after it and is what gets painted. Input goes through
 * changeValue(), which also sends ValueChanged to the targets; a direct setValue() call emits just
 * the Qt signal. Handlers run synchronously and may cancel the touch or change the registrations,
 * so state is set before they are called and checked again afterwards.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/AccessibleSlider.h"
#include "platform/ui/Animation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultTrackHeight = 4;
constexpr double kDefaultThumbSize = 24;
// A touch that ends this far outside the bounds still ends inside, as a finger's would.
constexpr double kReleaseSlop = 70;
// A press this close to the thumb takes it.
constexpr double kThumbSlop = 8;

// std::clamp would let NaN through, since every comparison with it is false; the setters keep
// their former value instead.
float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

Slider::Slider(QWidget* parent)
    : QWidget(parent) {
    AccessibleSlider::installFactory();
    // Lets the slider take focus by Tab as well as by click, which the keys in keyPressEvent()
    // need.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

Slider::~Slider() = default;

void Slider::setValue(float value, bool animated) {
    // std::clamp needs the minimum to be no greater than the maximum; setMinimumValue() and
    // setMaximumValue() keep it so.
    value = std::clamp(finiteOr(value, m_value), m_minimum, m_maximum);
    if (m_glide)
        m_glide.reset();
    // A new glide starts where the thumb is drawn now, not at the former target, so changing the
    // value in mid-glide causes no jump.
    const float from = m_shownValue;
    const bool changed = value != m_value;
    m_value = value;
    // A hidden slider, or one already drawn at the value, takes it without a glide.
    if (animated && from != value && isVisible()) {
        m_glide = Animation::animate(
            this, Animation::fadeDuration,
            [this, from, value](double progress) {
                // Gliding from 0.2 to 0.6, a progress of 0.5 draws the thumb at 0.4, while value()
                // has been 0.6 from the start.
                m_shownValue = float(from + (value - from) * progress);
                update();
            },
            [this] { m_glide.reset(); });
    } else {
        m_shownValue = value;
        update();
    }
    // Emitted once per change and without waiting for the glide; a value clamped back to the
    // current one emits nothing.
    if (changed)
        emit valueChanged(m_value);
}

void Slider::setMinimumValue(float minimum) {
    m_minimum = finiteOr(minimum, m_minimum);
    // The newly set end wins and pushes the other: with a range of 0 to 1, a minimum of 3 makes
    // the maximum 3 too.
    m_maximum = std::max(m_maximum, m_minimum);
    // Brings the value into the new range and signals if that moved it. Even an unchanged value
    // needs the repaint, as its place on the track has shifted.
    setValue(m_value);
}

void Slider::setMaximumValue(float maximum) {
    m_maximum = finiteOr(maximum, m_maximum);
    // The mirror case: with a range of 0 to 1, a maximum of -2 takes the minimum down to -2.
    m_minimum = std::min(m_minimum, m_maximum);
    setValue(m_value);
}

float Slider::keyboardStep() const {
    // A step of zero or less falls back to the range: 0 to 1 gives 0.05.
    return m_keyboardStep > 0 ? m_keyboardStep : (m_maximum - m_minimum) / 20;
}

void Slider::setMinimumTrackImage(const QPixmap& image, const QMargins& capInsets) {
    m_minimumTrack = {image, capInsets};
    update();
}

void Slider::setMaximumTrackImage(const QPixmap& image, const QMargins& capInsets) {
    m_maximumTrack = {image, capInsets};
    update();
}

void Slider::setThumbImage(const QPixmap& image) {
    m_thumb = image;
    updateGeometry();
    update();
}

QSizeF Slider::thumbSize() const {
    // Sizes are in logical units, so a 48 pixel image with a device pixel ratio of 2 makes a 24
    // wide thumb.
    return m_thumb.isNull() ? QSizeF(kDefaultThumbSize, kDefaultThumbSize)
                            : m_thumb.deviceIndependentSize();
}

QRectF Slider::trackRectForBounds(const QRectF& bounds) const {
    // The height comes from one image for both parts of the track, the maximum one first, so they
    // line up.
    const QPixmap& image =
        m_maximumTrack.image.isNull() ? m_minimumTrack.image : m_maximumTrack.image;
    const double height =
        image.isNull() ? kDefaultTrackHeight : image.deviceIndependentSize().height();
    return QRectF(bounds.left(), bounds.center().y() - height / 2, bounds.width(), height);
}

QRectF Slider::thumbRectForBounds(const QRectF& bounds, const QRectF& trackRect,
                                  float value) const {
    const QSizeF size = thumbSize();
    const double range = double(m_maximum) - m_minimum;
    const double share = range > 0 ? std::clamp((double(value) - m_minimum) / range, 0.0, 1.0) : 0;
    // The thumb stays within the track, so its left edge travels the track's width less its own.
    // On a 200 wide track a 24 wide thumb travels 176: a share of 0.25 puts its left edge at 44
    // and its centre at 56.
    const double travel = std::max(0.0, trackRect.width() - size.width());
    return QRectF(
        QPointF(trackRect.left() + share * travel, bounds.center().y() - size.height() / 2), size);
}

// The inverse of the base thumbRectForBounds(): with a 200 wide track and a 24 wide thumb, x 56
// gives (56 - 12) / 176 = 0.25 of the range. It repeats that formula rather than calling it, so
// the two have to change together.
float Slider::valueForLocation(const QPointF& location) const {
    const QRectF bounds(rect());
    const QRectF track = trackRectForBounds(bounds);
    const double travel = track.width() - thumbSize().width();
    // A track no wider than the thumb leaves no travel to divide by.
    if (travel <= 0)
        return m_minimum;
    const double share = (location.x() - track.left() - thumbSize().width() / 2) / travel;
    return float(m_minimum + std::clamp(share, 0.0, 1.0) * (double(m_maximum) - m_minimum));
}

void Slider::addTarget(const QObject* target, const QString& action, ControlEvents events,
                       Action handler) {
    for (const Registration& registration : m_registrations) {
        // An entry blocks the new one when its events include all those asked for: one for
        // TouchDown and TouchUpInside blocks a later TouchDown alone, and the first handler stays.
        if (registration.target == target && registration.action == action &&
            (registration.events & events) == events)
            return;
    }
    m_registrations.append({target, action, events, std::move(handler)});
}

void Slider::removeTarget(const QObject* target, const QString& action) {
    m_registrations.removeIf([&](const Registration& registration) {
        return registration.target == target && (action.isEmpty() || registration.action == action);
    });
}

QStringList Slider::actionsForTarget(const QObject* target, ControlEvent event) const {
    QStringList actions;
    for (const Registration& registration : m_registrations) {
        // Entries of destroyed targets hold null until they are pruned; the first test keeps a
        // null argument from matching them.
        if (registration.target && registration.target == target &&
            registration.events.testFlag(event))
            actions << registration.action;
    }
    return actions;
}

void Slider::sendActionsForControlEvents(ControlEvents events) {
    // A handler may register or remove targets: run those that were there when the event came.
    const QList<Registration> registrations = m_registrations;
    const QPointer<Slider> alive(this);
    for (const Registration& registration : registrations) {
        if (!alive)
            return;
        // One shared event is enough here. The target is tested at the moment of the call, because
        // an earlier handler in this loop may have destroyed it.
        if (registration.target && (registration.events & events) && registration.handler)
            registration.handler();
    }
    // Dead targets are cleared from the live list here, as their destruction does not remove the
    // entries itself.
    m_registrations.removeIf([](const Registration& registration) { return !registration.target; });
}

void Slider::changeValue(float value) {
    // Compares after clamping, so dragging on past an end that is already reached sends nothing.
    const float before = m_value;
    setValue(value);
    if (m_value != before)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

bool Slider::beginTrackingWithTouch(const QPointF& location) {
    const QRectF bounds(rect());
    const QRectF thumb = thumbRectForBounds(bounds, trackRectForBounds(bounds), m_value);
    // A press on or near the thumb leaves the value alone, so taking hold of it does not move it.
    if (!thumb.adjusted(-kThumbSlop, -kThumbSlop, kThumbSlop, kThumbSlop).contains(location))
        changeValue(valueForLocation(location));
    // Measured again because the jump may have moved the thumb. The offset keeps the pointer's
    // distance from the centre through the drag: a press at 60 on a thumb centred at 56 gives 4,
    // and a move to 70 then asks for the value at 66. Near an end the thumb cannot reach the
    // pointer, and the offset covers that gap too.
    const QRectF moved = thumbRectForBounds(bounds, trackRectForBounds(bounds), m_value);
    m_grabOffset = location.x() - moved.center().x();
    return true;
}

// Also separates TouchDragInside from TouchDragOutside: on a 200 by 24 slider, (260, 50) still
// counts as inside and (280, 50) does not.
bool Slider::isInsideForRelease(const QPointF& location) const {
    return QRectF(rect())
        .adjusted(-kReleaseSlop, -kReleaseSlop, kReleaseSlop, kReleaseSlop)
        .contains(location);
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Set before tracking begins, since a jump sends ValueChanged: a handler that hides the slider
    // then ends the touch through cancelTouch(), and TouchDown is not sent after the cancel.
    m_touching = true;
    // An override of beginTrackingWithTouch() that skips the base leaves this at 0, which keeps
    // the thumb's centre under the pointer.
    m_grabOffset = 0;
    const QPointer<Slider> alive(this);
    // When the press misses the thumb, targets hear ValueChanged before TouchDown.
    m_tracking = beginTrackingWithTouch(event->position());
    if (!alive || !m_touching)
        return;
    sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_touching)
        return;
    event->accept();
    const QPointF location = event->position();
    // Without tracking the value stays put, but the drag events below are still sent.
    if (m_tracking)
        changeValue(valueForLocation(location - QPointF(m_grabOffset, 0)));
    // Tested again because a ValueChanged handler may have cancelled the touch.
    if (m_touching)
        sendActionsForControlEvents(isInsideForRelease(location) ? ControlEvent::TouchDragInside
                                                                 : ControlEvent::TouchDragOutside);
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_touching || event->button() != Qt::LeftButton)
        return;
    event->accept();
    // Cleared before sending, so that a handler hiding the slider does not cause a TouchCancel
    // after the touch up.
    m_touching = false;
    m_tracking = false;
    sendActionsForControlEvents(isInsideForRelease(event->position())
                                    ? ControlEvent::TouchUpInside
                                    : ControlEvent::TouchUpOutside);
}

void Slider::cancelTouch() {
    if (!m_touching)
        return;
    m_touching = false;
    m_tracking = false;
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void Slider::hideEvent(QHideEvent* event) {
    // Targets that heard TouchDown get an end to the touch even when the slider disappears in the
    // middle of it.
    cancelTouch();
    QWidget::hideEvent(event);
}

void Slider::keyPressEvent(QKeyEvent* event) {
    // The targets computed below may leave the range; setValue() clamps them. With a range of 0 to
    // 1 and the default step, Page Up from 0.9 asks for 1.15 and arrives at 1.
    const float step = keyboardStep();
    float target = m_value;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target -= step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target += step;
        break;
    case Qt::Key_PageDown:
        target -= step * 5;
        break;
    case Qt::Key_PageUp:
        target += step * 5;
        break;
    case Qt::Key_Home:
        target = m_minimum;
        break;
    case Qt::Key_End:
        target = m_maximum;
        break;
    default:
        // Other keys go to the base class, so that they can still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    moveByShortTouch(target);
}

void Slider::moveByShortTouch(float value) {
    // A key pressed during a mouse touch would mix a second down and up into that touch's events.
    if (m_touching || !isEnabled())
        return;
    // Its targets hear a drag that started and ended at once.
    const QPointer<Slider> alive(this);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    if (!alive)
        return;
    // At an end of the range this may change nothing; targets then hear the down and the up
    // without a ValueChanged.
    changeValue(value);
    if (alive)
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void Slider::focusInEvent(QFocusEvent* event) {
    // The focus ring is for keyboard users, so focus gained by a click does not show it.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void Slider::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void Slider::drawTrack(QPainter& painter, const QRectF& rect, const TrackImage& track,
                       const QColor& fallback) const {
    if (rect.width() <= 0)
        return;
    if (track.image.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fallback);
        const double radius = rect.height() / 2;
        painter.drawRoundedRect(rect, radius, radius);
        return;
    }
    // Three slices: the caps stay, the middle stretches.
    const QPixmap& image = track.image;
    const double ratio = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    // Each cap gets at most half the width, so the two never overlap: caps of 6 and 6 on an 8 wide
    // piece become 4 and 4, with no middle. The source narrows with them, which crops the caps
    // instead of squeezing them.
    const double left = std::min<double>(track.caps.left(), rect.width() / 2);
    const double right = std::min<double>(track.caps.right(), rect.width() / 2);
    const auto source = [&](double x, double width) {
        // Source rectangles are in the pixmap's own pixels, hence the ratio: at 2, a logical x of
        // 10 reads from pixel 20.
        return QRectF(x * ratio, 0, width * ratio, size.height() * ratio);
    };
    if (left > 0)
        painter.drawPixmap(QRectF(rect.left(), rect.top(), left, rect.height()), image,
                           source(0, left));
    if (right > 0)
        painter.drawPixmap(QRectF(rect.right() - right, rect.top(), right, rect.height()), image,
                           source(size.width() - right, right));
    const double middle = rect.width() - left - right;
    if (middle > 0)
        painter.drawPixmap(
            QRectF(rect.left() + left, rect.top(), middle, rect.height()), image,
            source(track.caps.left(),
                   std::max(1.0, size.width() - track.caps.left() - track.caps.right())));
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    const QRectF track = trackRectForBounds(bounds);
    const QRectF thumb = thumbRectForBounds(bounds, track, m_shownValue);
    // The two parts of the track meet under the thumb's centre, where the thumb covers the seam.
    const double split = thumb.center().x();
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    drawTrack(painter, QRectF(track.left(), track.top(), split - track.left(), track.height()),
              m_minimumTrack, accent);
    drawTrack(painter, QRectF(split, track.top(), track.right() - split, track.height()),
              m_maximumTrack, QColor(255, 255, 255, 77));
    if (m_thumb.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(thumb.adjusted(2, 2, -2, -2));
    } else {
        painter.drawPixmap(thumb, m_thumb, QRectF(QPointF(), QSizeF(m_thumb.size())));
    }
    if (hasFocus() && m_keyboardFocus) {
        // Undoes the dimming of a disabled slider, so the ring is drawn at full strength.
        painter.setOpacity(1.0);
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(thumb.adjusted(-1, -1, 1, 1));
    }
}

QSize Slider::sizeHint() const {
    const QSizeF thumb = thumbSize();
    // Rounded up so that a thumb of fractional height is not cut off: 30.5 asks for 31.
    return QSize(160, int(std::ceil(std::max(thumb.height(), 24.0))));
}
