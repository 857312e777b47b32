#pragma once

#include "platform/ui/Slider.h"

#include <QString>

class View;

// Posted (no object, no user info) when a touch on the seek slider begins, after the thumb has
// jumped to the touched point.
inline const QString QVRSliderTouchThumbImageDown = QStringLiteral("TouchThumbImageDown");

// The player's seek slider: it also draws the buffered part of the playback, a grey bar from the
// thumb as far as the player has buffered, and a touch anywhere moves the thumb straight there.
class QVRSlider : public Slider {
    Q_OBJECT
public:
    explicit QVRSlider(QWidget* parent = nullptr);

    // The buffered share of the span from the thumb to the end: 0 hides the buffer bar.
    float progress() const { return m_progress; }
    void setProgress(float progress);
    View* bufferView() const { return m_bufferView; }

    // Where the buffer bar goes for a track and thumb rectangle, a share, a value and a maximum:
    // from one point inside the thumb's right edge, never past the end of the track, never of a
    // negative or unknown width. Empty when nothing is buffered beyond the thumb.
    static QRectF bufferRect(const QRectF& track, const QRectF& thumb, float progress, float value,
                             float maximum);

protected:
    bool beginTrackingWithTouch(const QPointF& location) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBuffer();

    float m_progress = 0;
    View* m_bufferView;
};
