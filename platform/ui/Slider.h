#pragma once

#include "platform/ui/ControlEvent.h"

#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Animation;

// A value between a minimum and a maximum, chosen by dragging a thumb along a track: the part of
// the track left of the thumb is drawn with the minimum-track image, the rest with the maximum-
// track one (each stretched between its cap insets). A press on the thumb drags it; a press
// elsewhere on the track puts the thumb there first. Arrow, page, Home and End keys move it as a
// short touch would (down, value, up inside). Targets hear the control events of every touch.
class Slider : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    float value() const { return m_value; }
    // Kept within the minimum and the maximum; animated, the thumb glides there.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float maximum);
    // What one arrow key moves; 0: a twentieth of the range.
    void setKeyboardStep(float step) { m_keyboardStep = step; }
    float keyboardStep() const;

    // Null images: the accent colour left of the thumb, a dim white right of it, a white disc.
    void setMinimumTrackImage(const QPixmap& image, const QMargins& capInsets = {});
    void setMaximumTrackImage(const QPixmap& image, const QMargins& capInsets = {});
    void setThumbImage(const QPixmap& image);
    QPixmap minimumTrackImage() const { return m_minimumTrack.image; }
    QPixmap maximumTrackImage() const { return m_maximumTrack.image; }

    // Where the track and the thumb are drawn, in the slider's coordinates.
    virtual QRectF trackRectForBounds(const QRectF& bounds) const;
    virtual QRectF thumbRectForBounds(const QRectF& bounds, const QRectF& trackRect,
                                      float value) const;

    // Registers the handler under (target, action) for the events; the same pair registered
    // again for events it has already does nothing. Registrations go with their target.
    void addTarget(const QObject* target, const QString& action, ControlEvents events,
                   Action handler);
    void removeTarget(const QObject* target, const QString& action = {});
    // The actions of the target registered for the event.
    QStringList actionsForTarget(const QObject* target, ControlEvent event) const;
    void sendActionsForControlEvents(ControlEvents events);

    bool isTracking() const { return m_tracking; }

    QSize sizeHint() const override;

signals:
    void valueChanged(float value);

protected:
    // A touch begins at the location: true when the thumb follows it. The base puts the thumb
    // under a touch that missed it.
    virtual bool beginTrackingWithTouch(const QPointF& location);
    // The value under the thumb's centre at that location.
    float valueForLocation(const QPointF& location) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TrackImage {
        QPixmap image;
        QMargins caps;
    };
    struct Registration {
        QPointer<const QObject> target;
        QString action;
        ControlEvents events;
        Action handler;
    };
    void changeValue(float value);
    // Keys and assistive technology move the value as a short touch would.
    void moveByShortTouch(float value);
    void cancelTouch();
    void drawTrack(QPainter& painter, const QRectF& rect, const TrackImage& track,
                   const QColor& fallback) const;
    QSizeF thumbSize() const;
    bool isInsideForRelease(const QPointF& location) const;

    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 1;
    float m_shownValue = 0;
    float m_keyboardStep = 0;
    TrackImage m_minimumTrack;
    TrackImage m_maximumTrack;
    QPixmap m_thumb;
    QList<Registration> m_registrations;
    std::shared_ptr<Animation> m_glide;
    bool m_touching = false;
    bool m_tracking = false;
    double m_grabOffset = 0;
    bool m_keyboardFocus = false;

    friend class AccessibleSlider;
};
