#include "platform/ui/ExclusiveTouch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>

#include <algorithm>

namespace {

constexpr const char* kProperty = "exclusiveTouch";

enum class Phase { None, Begin, Move, End };

Phase phaseOf(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        return Phase::Begin;
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        return Phase::Move;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return Phase::End;
    default:
        return Phase::None;
    }
}

// After this event nothing of its device is pressed on the receiver.
bool releasesAll(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

// A mouse move without a button is hover, which belongs to no press.
bool belongsToAPress(const QEvent* event) {
    return event->type() != QEvent::MouseMove ||
           static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
}

const QInputDevice* deviceOf(const QEvent* event) {
    return static_cast<const QInputEvent*>(event)->device();
}

// The exclusive widget the press lands in: the widget or its nearest such ancestor in its
// window. Disabled and hidden widgets take no press, so they hold nothing.
QWidget* exclusiveOwner(QWidget* widget) {
    for (QWidget* view = widget; view; view = view->parentWidget()) {
        if (ExclusiveTouch::isExclusiveTouch(view))
            return view->isEnabled() && view->isVisible() ? view : nullptr;
        if (view->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

ExclusiveTouch* ExclusiveTouch::instance() {
    static QPointer<ExclusiveTouch> filter;
    if (!filter && qApp) {
        filter = new ExclusiveTouch;
        // Goes with the application, like its other filters.
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    return filter;
}

void ExclusiveTouch::setExclusiveTouch(QWidget* widget, bool exclusive) {
    if (!widget)
        return;
    widget->setProperty(kProperty, exclusive);
    if (exclusive)
        instance();
}

bool ExclusiveTouch::isExclusiveTouch(const QWidget* widget) {
    return widget && widget->property(kProperty).toBool();
}

void ExclusiveTouch::setExclusiveTouchForSubviews(QWidget* view, bool exclusive) {
    if (!view)
        return;
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        setExclusiveTouch(child, exclusive);
}

QWidget* ExclusiveTouch::holderIn(const QWidget* widget) {
    ExclusiveTouch* filter = instance();
    if (!widget || !filter)
        return nullptr;
    const WindowState* state = filter->stateOf(widget->window()->windowHandle(), false);
    return state ? state->holder.data() : nullptr;
}

ExclusiveTouch::WindowState* ExclusiveTouch::stateOf(const QWindow* window, bool create) {
    if (!window)
        return nullptr;
    m_windows.removeIf([](const WindowState& state) { return !state.window; });
    for (WindowState& state : m_windows) {
        if (state.window == window)
            return &state;
    }
    if (!create)
        return nullptr;
    m_windows.append(WindowState{});
    m_windows.last().window = const_cast<QWindow*>(window);
    return &m_windows.last();
}

bool ExclusiveTouch::eventFilter(QObject* watched, QEvent* event) {
    if (phaseOf(event) == Phase::None || !belongsToAPress(event))
        return false;
    if (watched->isWidgetType())
        return widgetEvent(static_cast<QWidget*>(watched), event);
    if (watched->isWindowType())
        windowEvent(static_cast<QWindow*>(watched), event);
    return false;
}

// The window hears of every press and release of its pointers, also of those a filter later
// keeps from the widgets, so a hold never outlives the press that made it.
void ExclusiveTouch::windowEvent(const QWindow* window, QEvent* event) {
    const QInputDevice* device = deviceOf(event);
    const Phase phase = phaseOf(event);
    if (phase == Phase::Begin) {
        WindowState* state = stateOf(window, true);
        // Sequences of this device dropped earlier have ended, even if their end never came.
        state->dropped.removeIf([device](const Dropped& dropped) {
            return dropped.ending && dropped.device == device;
        });
        return;
    }
    if (!releasesAll(event))
        return;
    WindowState* state = stateOf(window, false);
    if (!state)
        return;
    if (state->holderDevice == device)
        state->holder = nullptr;
    for (Dropped& dropped : state->dropped) {
        if (dropped.device == device)
            dropped.ending = true;
    }
}

bool ExclusiveTouch::widgetEvent(QWidget* widget, QEvent* event) {
    const Phase phase = phaseOf(event);
    // Events sent to a widget directly have passed no window.
    WindowState* state = stateOf(widget->window()->windowHandle(), phase == Phase::Begin);
    if (!state)
        return false;
    const QInputDevice* device = deviceOf(event);

    // A sequence dropped at its start stays dropped to its end.
    const auto dropped = std::find_if(state->dropped.begin(), state->dropped.end(),
                                      [widget, device](const Dropped& entry) {
                                          return entry.widget == widget && entry.device == device;
                                      });
    if (dropped != state->dropped.end() && phase != Phase::Begin) {
        if (releasesAll(event))
            state->dropped.erase(dropped);
        event->accept();
        return true;
    }

    QWidget* holder = state->holder;
    if (holder && (!holder->isVisible() || !holder->isEnabled()))
        holder = state->holder = nullptr;
    if (!holder) {
        if (phase == Phase::Begin) {
            state->holder = exclusiveOwner(widget);
            state->holderDevice = device;
            state->holdTimestamp = static_cast<const QInputEvent*>(event)->timestamp();
        }
        return false;
    }
    if (widget == holder || holder->isAncestorOf(widget)) {
        if (releasesAll(event) && device == state->holderDevice)
            state->holder = nullptr;
        return false;
    }
    if (phase != Phase::Begin)
        return false;
    // The holder let its press go on to its parents (a scroll view under a text, say).
    if (widget->isAncestorOf(holder) && device == state->holderDevice &&
        static_cast<const QInputEvent*>(event)->timestamp() == state->holdTimestamp)
        return false;
    if (dropped == state->dropped.end())
        state->dropped.append(Dropped{widget, device, false});
    event->accept();
    return true;
}
