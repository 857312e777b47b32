/*
 * Turns the mouse and touch events that pass through a view's event filter into began, tapped and
 * cancelled signals. Both kinds feed the same begin, move and end steps, which work in global
 * coordinates. m_tracking is true from begin until the gesture ends or is cancelled; after a
 * cancel, further moves and the release do nothing until a new press.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>

TapGestureRecognizer::TapGestureRecognizer(QWidget* view)
    : QObject(view)
    , m_view(view)
    , m_allowableMovement(QApplication::startDragDistance()) {
    if (view)
        view->installEventFilter(this);
}

void TapGestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        cancel();
}

QPointF TapGestureRecognizer::location() const {
    // The point is kept in global coordinates and mapped on each call, so the answer follows the
    // view if it has moved.
    return m_view ? QPointF(m_view->mapFromGlobal(m_last.toPoint())) : m_last;
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view || !m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        mouseEvent(event);
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        touchEvent(event);
        break;
    // The release may not arrive after these, so a press in progress is given up; without one,
    // cancel does nothing.
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::WindowDeactivate:
        cancel();
        break;
    default:
        break;
    }
    // Only watching: the view and those beneath it still get every event.
    return false;
}

bool TapGestureRecognizer::mouseEvent(QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool synthesized = mouse->source() != Qt::MouseEventNotSynthesized;
    // The press that repeats a tracked touch only clears m_touch and does not call begin, so began
    // is not emitted twice and the start point stays the touch's.
    if (m_tracking && m_touch && synthesized) {
        // Nobody took the touch, so it comes again as mouse events: follow those from now on.
        if (event->type() == QEvent::MouseButtonPress)
            m_touch = false;
        return false;
    }
    const QPointF global = mouse->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A second tap in quick succession comes as a double click.
        if (mouse->button() != Qt::LeftButton || m_tracking) {
            // Another button, or a second press during a gesture, means it is no tap.
            cancel();
            return false;
        }
        begin(global, false);
        return true;
    case QEvent::MouseMove:
        if (m_tracking)
            move(global);
        return m_tracking;
    case QEvent::MouseButtonRelease:
        if (m_tracking && mouse->button() == Qt::LeftButton)
            end(global);
        return true;
    default:
        return false;
    }
}

bool TapGestureRecognizer::touchEvent(QEvent* event) {
    const auto* touch = static_cast<QTouchEvent*>(event);
    // A second finger cancels; lifting it does not resume the tap, as only TouchBegin starts one.
    if (event->type() == QEvent::TouchCancel || touch->pointCount() != 1) {
        cancel();
        return false;
    }
    const QPointF global = touch->points().first().globalPosition();
    switch (event->type()) {
    case QEvent::TouchBegin:
        begin(global, true);
        break;
    case QEvent::TouchUpdate:
        if (m_tracking)
            move(global);
        break;
    case QEvent::TouchEnd:
        if (m_tracking)
            end(global);
        m_touch = false;
        break;
    default:
        break;
    }
    return true;
}

void TapGestureRecognizer::begin(const QPointF& global, bool touch) {
    m_tracking = true;
    m_touch = touch;
    m_start = global;
    m_last = global;
    emit began(location());
}

void TapGestureRecognizer::move(const QPointF& global) {
    m_last = global;
    // The limit itself still counts: with 10 allowed, a move by (6, 8) is exactly 10 and passes,
    // while (8, 8) is about 11.3 and cancels.
    if (QLineF(m_start, global).length() > m_allowableMovement)
        cancel();
}

void TapGestureRecognizer::end(const QPointF& global) {
    // The release may lie beyond the last move seen, so it is checked as a move first, which can
    // cancel the gesture.
    move(global);
    if (!m_tracking)
        return;
    // Cleared before the signal, so a slot that disables the recogniser does not also cause
    // cancelled.
    m_tracking = false;
    emit tapped(location());
}

void TapGestureRecognizer::cancel() {
    if (!m_tracking)
        return;
    m_tracking = false;
    emit cancelled();
}
