/*
 * Scrolls by moving a content widget inside the view. Drags and flicks come from QScroller as
 * events, animated jumps from an Animation, wheel steps and plain calls through setContentOffset;
 * all of them end in applyOffset, which clamps the offset, moves the content, lays out the
 * subviews and then emits didScroll. Size changes go through refit instead. A press or a new
 * offset cancels a running animation first, so that two sources do not move the content against
 * each other.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Animation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QScrollerProperties>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixels of one wheel line.
constexpr qreal kWheelLine = 20;

// The scroller measures in metres; a drag starts where a tap ends.
qreal dragStartDistanceInMetres() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi =
        screen && screen->physicalDotsPerInch() > 0 ? screen->physicalDotsPerInch() : 96.0;
    // A drag distance of 10 pixels at 96 dpi is about 0.0026 metres.
    return QApplication::startDragDistance() / dpi * 0.0254;
}

} // namespace

ScrollView::ScrollView(QWidget* parent)
    : View(parent)
    , m_contentView(new QWidget(this)) {
    m_contentView->setObjectName(QStringLiteral("contentView"));
    QScroller* scroller = QScroller::scroller(this);
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, dragStartDistanceInMetres());
    // With overshoot off the scroller stays in the range that clamped allows, so the two agree at
    // the edges.
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    connect(scroller, &QScroller::stateChanged, this, &ScrollView::scrollerStateChanged);
    updateContentGeometry();
}

ScrollView::~ScrollView() {
    // The animation's callbacks use this view and must not run once it is gone.
    cancelAnimation();
}

QScroller* ScrollView::scroller() const {
    return QScroller::scroller(const_cast<ScrollView*>(this));
}

void ScrollView::setContentSize(const QSizeF& size) {
    const QSizeF bounded(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
    if (bounded == m_contentSize)
        return;
    m_contentSize = bounded;
    refit();
}

// After the content or the frame changed size: the offset back within reach, the content laid
// out again.
void ScrollView::refit() {
    const QPointF before = m_contentOffset;
    m_contentOffset = clamped(m_contentOffset);
    updateContentGeometry();
    // The subviews are laid out even if the offset held, because the visible area may have
    // changed; didScroll is only for a moved offset.
    layoutSubviews();
    if (m_contentOffset != before)
        emit didScroll();
}

QPointF ScrollView::maximumContentOffset() const {
    // Content 500 high in a view of 200 reaches 300. Content smaller than the view gives 0, which
    // keeps the range for clamped from turning negative.
    return {std::max<qreal>(0, m_contentSize.width() - width()),
            std::max<qreal>(0, m_contentSize.height() - height())};
}

QPointF ScrollView::clamped(const QPointF& offset) const {
    const QPointF maximum = maximumContentOffset();
    const auto bound = [](qreal value, qreal high) {
        // NaN and infinities go to the start instead of into the geometry.
        return std::isfinite(value) ? std::clamp<qreal>(value, 0, high) : 0.0;
    };
    return {bound(offset.x(), maximum.x()), bound(offset.y(), maximum.y())};
}

QRectF ScrollView::visibleRect() const {
    return {m_contentOffset, QSizeF(size())};
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    cancelAnimation();
    const QPointF target = clamped(offset);
    // A target already reached starts no animation, so no didEndScrolling follows from here.
    if (!animated || target == m_contentOffset) {
        applyOffset(target);
        return;
    }
    // A flick still running would overwrite the animated offsets. Stopping it emits its own
    // didEndScrolling, through scrollerStateChanged.
    scroller()->stop();
    const QPointF start = m_contentOffset;
    m_animation = Animation::animate(
        this, Animation::slideDuration,
        [this, start, target](double progress) {
            // From 100 to 300, a progress of 0.25 gives 150.
            applyOffset(start + (target - start) * progress);
        },
        [this] {
            // Cleared before the signal, so a slot sees no animation running, and a new one it
            // starts is not dropped afterwards.
            m_animation.reset();
            emit didEndScrolling();
        });
}

void ScrollView::scrollRectToVisible(const QRectF& rect, bool animated) {
    // Per axis: what lies before the view comes to its start, what lies beyond to its end
    // (its start when it is larger than the view), what is in view stays.
    const auto axis = [](qreal start, qreal end, qreal visibleStart, qreal length) {
        if (start < visibleStart)
            return start;
        // In a view 200 long at offset 100, a rect from 250 to 350 moves the offset to 150. One
        // from 250 to 550 is longer than the view and moves it to 250.
        if (end > visibleStart + length)
            return std::min(start, end - length);
        return visibleStart;
    };
    const QPointF offset(axis(rect.left(), rect.right(), m_contentOffset.x(), width()),
                         axis(rect.top(), rect.bottom(), m_contentOffset.y(), height()));
    setContentOffset(offset, animated);
}

void ScrollView::applyOffset(const QPointF& offset) {
    // Clamped again because the content may have shrunk since the animation's target was set.
    const QPointF next = clamped(offset);
    if (next == m_contentOffset)
        return;
    m_contentOffset = next;
    updateContentGeometry();
    layoutSubviews();
    emit didScroll();
}

void ScrollView::updateContentGeometry() {
    // The content widget covers at least the whole view, and fractional sizes are rounded up so
    // that the last pixel is not lost.
    const QSize size(int(std::ceil(std::max<qreal>(m_contentSize.width(), width()))),
                     int(std::ceil(std::max<qreal>(m_contentSize.height(), height()))));
    // An offset of 40 puts the widget at -40. Only the widget's position is rounded;
    // m_contentOffset keeps its fraction, so small steps add up.
    m_contentView->setGeometry(QRect(-m_contentOffset.toPoint(), size));
}

void ScrollView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
    // Ends a drag or flick in progress. setContentOffset still works while scrolling is disabled.
    if (!enabled)
        scroller()->stop();
}

bool ScrollView::isTracking() const {
    // True from the press on, before the pointer has moved far enough to count as a drag.
    return m_pressed;
}

bool ScrollView::isDragging() const {
    return scroller()->state() == QScroller::Dragging;
}

bool ScrollView::isDecelerating() const {
    return scroller()->state() == QScroller::Scrolling;
}

bool ScrollView::isAnimatingScroll() const {
    return m_animation && m_animation->isRunning();
}

void ScrollView::stopScrolling() {
    cancelAnimation();
    scroller()->stop();
}

void ScrollView::cancelAnimation() {
    // Moving the pointer out first leaves m_animation empty while cancel runs, so the view already
    // counts as not animating and a nested call finds nothing to cancel.
    if (const std::shared_ptr<Animation> animation = std::move(m_animation))
        animation->cancel();
}

void ScrollView::scrollerStateChanged(QScroller::State state) {
    if (state == QScroller::Dragging)
        emit willBeginDragging();
    else if (state == QScroller::Inactive)
        emit didEndScrolling();
}

bool ScrollView::event(QEvent* event) {
    switch (event->type()) {
    // The scroller asks here for the range and the current position before it scrolls; ignoring
    // the request keeps it from starting.
    case QEvent::ScrollPrepare: {
        auto* prepare = static_cast<QScrollPrepareEvent*>(event);
        if (!m_scrollEnabled) {
            prepare->ignore();
            return true;
        }
        const QPointF maximum = maximumContentOffset();
        prepare->setViewportSize(QSizeF(size()));
        prepare->setContentPosRange(QRectF(0, 0, maximum.x(), maximum.y()));
        prepare->setContentPos(m_contentOffset);
        prepare->accept();
        return true;
    }
    case QEvent::Scroll:
        applyOffset(static_cast<QScrollEvent*>(event)->contentPos());
        return true;
    default:
        return View::event(event);
    }
}

void ScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_scrollEnabled) {
        event->ignore();
        return;
    }
    // The press takes over, or the animation would go on moving the content under the pointer.
    cancelAnimation();
    m_pressed = true;
    scroller()->handleInput(QScroller::InputPress, mapFromGlobal(event->globalPosition()),
                            event->timestamp());
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent* event) {
    // Goes by m_pressed and not by m_scrollEnabled, so a press that has begun is followed to its
    // release even if scrolling is disabled meanwhile.
    if (!m_pressed) {
        event->ignore();
        return;
    }
    scroller()->handleInput(QScroller::InputMove, mapFromGlobal(event->globalPosition()),
                            event->timestamp());
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    scroller()->handleInput(QScroller::InputRelease, mapFromGlobal(event->globalPosition()),
                            event->timestamp());
    event->accept();
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    const QPointF maximum = maximumContentOffset();
    // Exact pixels are used when the device gives them. Otherwise a wheel notch is 120 units: at 3
    // lines per notch it moves 3 times 20, or 60 pixels.
    QPointF delta =
        !event->pixelDelta().isNull()
            ? QPointF(event->pixelDelta())
            : QPointF(event->angleDelta()) / 120.0 * QApplication::wheelScrollLines() * kWheelLine;
    // Content that cannot move vertically scrolls sideways with an ordinary vertical wheel.
    if (maximum.y() <= 0 && qFuzzyIsNull(delta.x()))
        delta = QPointF(delta.y(), 0);
    const QPointF before = m_contentOffset;
    // Rolling up gives a positive delta and must reduce the offset, hence the minus.
    setContentOffset(m_contentOffset - delta);
    // What does not move here may move an outer view.
    event->setAccepted(m_contentOffset != before);
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // Growing from 200 to 400 with content of 500 lowers the maximum from 300 to 100, so an offset
    // of 300 must come back.
    refit();
}
