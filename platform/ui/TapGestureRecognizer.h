#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QEvent;

// Recognises taps on a view and its children, by mouse and by touch. It only watches: every
// event goes on to the views beneath, so a drag that starts on the view still scrolls whatever
// holds it, and a child that takes the press itself (a button) keeps its tap. A press that ends
// within the allowable movement is a tap; one that moves further is cancelled.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    // Watches the view, whose child it becomes.
    explicit TapGestureRecognizer(QWidget* view);

    QWidget* view() const { return m_view; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // How far the finger may move in pixels, from where it went down; the drag distance of the
    // platform unless set.
    void setAllowableMovement(qreal distance) { m_allowableMovement = distance; }
    qreal allowableMovement() const { return m_allowableMovement; }

    bool isTracking() const { return m_tracking; }
    // Where the last gesture went down or ended, in the view's coordinates.
    QPointF location() const;

signals:
    // A finger or the button went down on the view.
    void began(QPointF location);
    // The gesture that began is no tap: it moved too far, or the view went away.
    void cancelled();
    // It ended where it may: a tap.
    void tapped(QPointF location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(const QPointF& global, bool touch);
    void move(const QPointF& global);
    void end(const QPointF& global);
    void cancel();
    bool mouseEvent(QEvent* event);
    bool touchEvent(QEvent* event);

    QPointer<QWidget> m_view;
    bool m_enabled = true;
    qreal m_allowableMovement;
    bool m_tracking = false;
    bool m_touch = false;
    QPointF m_start;
    QPointF m_last;
};
