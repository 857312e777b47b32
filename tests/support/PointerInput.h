#pragma once

#include <QPoint>
#include <QSet>

#include <memory>

class QWidget;

// A person's pointer on shown widgets, delivered through their window as the platform does: to
// the child under the pointer, passed up to its parents while they let it go. Positions are in
// the given widget's coordinates; each step takes the given milliseconds of event time.
namespace PointerInput {

void press(QWidget* widget, QPoint position, int stepMs = 16);
void move(QWidget* widget, QPoint position, int stepMs = 16);
void release(QWidget* widget, QPoint position, int stepMs = 16);
void tap(QWidget* widget, QPoint position);
// Pressed at from, moved there in even steps, released at to.
void drag(QWidget* widget, QPoint from, QPoint to, int steps = 10, int stepMs = 16);

// The same with a finger on a touch screen; widgets that take no touches get mouse events.
void touchTap(QWidget* widget, QPoint position);
void touchDrag(QWidget* widget, QPoint from, QPoint to, int steps = 10);

// Fingers of one hand on the touch screen of a window: each step puts one finger down, moves it
// or lifts it while the others stay where they are. Positions are in the given widget's
// coordinates.
class Fingers {
public:
    explicit Fingers(QWidget* window);
    ~Fingers();
    Fingers(const Fingers&) = delete;
    Fingers& operator=(const Fingers&) = delete;

    void press(int finger, QWidget* widget, QPoint position);
    void move(int finger, QWidget* widget, QPoint position);
    void release(int finger, QWidget* widget, QPoint position);

private:
    struct Sequence;
    void holdTheOthers(int finger);

    std::unique_ptr<Sequence> m_sequence;
    QSet<int> m_down;
};

} // namespace PointerInput
