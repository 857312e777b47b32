/*
 * Turns positions in a widget's coordinates into QTest mouse and touch events. Mouse steps go to
 * the native window, so Qt itself picks the child that receives them, while the touch taps and
 * drags address the top-level widget through a QTest touch sequence. Taps and drags are built from
 * press, move and release; Fingers keeps one sequence for its lifetime and commits it once for
 * each step.
 */
#include "tests/support/PointerInput.h"

#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace PointerInput {

namespace {

QWindow* windowOf(QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    Q_ASSERT_X(window, "PointerInput", "the widget's window is not shown");
    return window;
}

QPoint inWindow(QWidget* widget, QPoint position) {
    return widget->mapTo(widget->window(), position);
}

// Made at first use and kept, so the touches made here share one device.
QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

} // namespace

void press(QWidget* widget, QPoint position, int stepMs) {
    QTest::mousePress(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, position), stepMs);
}

void move(QWidget* widget, QPoint position, int stepMs) {
    QTest::mouseMove(windowOf(widget), inWindow(widget, position), stepMs);
}

void release(QWidget* widget, QPoint position, int stepMs) {
    QTest::mouseRelease(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, position), stepMs);
}

void tap(QWidget* widget, QPoint position) {
    press(widget, position);
    release(widget, position);
}

void drag(QWidget* widget, QPoint from, QPoint to, int steps, int stepMs) {
    press(widget, from, stepMs);
    // Multiplied before dividing, so the last step lands exactly on the end point: from x 0 to 100
    // in 4 steps gives 25, 50, 75, 100.
    for (int step = 1; step <= steps; ++step)
        move(widget, from + (to - from) * step / steps, stepMs);
    release(widget, to, stepMs);
}

void touchTap(QWidget* widget, QPoint position) {
    QWidget* window = widget->window();
    const QPoint at = inWindow(widget, position);
    // The temporary sequence sends its event when destroyed at the end of the statement, so press
    // and release arrive as two events.
    QTest::touchEvent(window, touchScreen()).press(0, at, window);
    QTest::touchEvent(window, touchScreen()).release(0, at, window);
}

void touchDrag(QWidget* widget, QPoint from, QPoint to, int steps) {
    QWidget* window = widget->window();
    QTest::touchEvent(window, touchScreen()).press(0, inWindow(widget, from), window);
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = inWindow(widget, from + (to - from) * step / steps);
        QTest::touchEvent(window, touchScreen()).move(0, at, window);
    }
    QTest::touchEvent(window, touchScreen()).release(0, inWindow(widget, to), window);
}

struct Fingers::Sequence {
    // Automatic commit is off, so the touch points gathered for one step go out together when
    // commit() is called.
    explicit Sequence(QWidget* window)
        : touches(QTest::touchEvent(window, touchScreen(), false)) {}
    QTest::QTouchEventWidgetSequence touches;
};

Fingers::Fingers(QWidget* window)
    : m_sequence(std::make_unique<Sequence>(window)) {}

Fingers::~Fingers() = default;

// A touch event lists the points on the screen together, so fingers in m_down that do not act are
// reported as stationary.
void Fingers::holdTheOthers(int finger) {
    for (int other : std::as_const(m_down)) {
        if (other != finger)
            m_sequence->touches.stationary(other);
    }
}

void Fingers::press(int finger, QWidget* widget, QPoint position) {
    holdTheOthers(finger);
    m_sequence->touches.press(finger, position, widget);
    m_sequence->touches.commit();
    m_down.insert(finger);
}

void Fingers::move(int finger, QWidget* widget, QPoint position) {
    holdTheOthers(finger);
    m_sequence->touches.move(finger, position, widget);
    m_sequence->touches.commit();
}

void Fingers::release(int finger, QWidget* widget, QPoint position) {
    holdTheOthers(finger);
    m_sequence->touches.release(finger, position, widget);
    m_sequence->touches.commit();
    m_down.remove(finger);
}

} // namespace PointerInput
