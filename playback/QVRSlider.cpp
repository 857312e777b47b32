/*
 * Draws the buffered stretch of a seek slider as a child view laid over it, and makes a touch jump
 * the value to the touched point. A new progress, or a resize while the bar is visible, leads to a
 * layout that takes the track and thumb rectangles from the base slider and turns them into the
 * bar's geometry.
 */
#include "playback/QVRSlider.h"

#include "core/ui/UIColorQVR.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

QVRSlider::QVRSlider(QWidget* parent)
    : Slider(parent)
    , m_bufferView(new View(this)) {
    m_bufferView->setObjectName(QStringLiteral("bufferView"));
    m_bufferView->setBackgroundColor(UIColorQVR::colorFromHexString(QStringLiteral("c9c9c9")));
    m_bufferView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bufferView->setGeometry(QRect());
    m_bufferView->hide();
}

// With a track 219 wide from 0, a thumb 20 wide at 50, progress 0.5, value 25 and maximum 100, the
// bar starts at 69 and is 0.5 * 200 * 0.75 = 75 wide.
QRectF QVRSlider::bufferRect(const QRectF& track, const QRectF& thumb, float progress, float value,
                             float maximum) {
    if (!std::isfinite(progress) || progress <= 0)
        return {};
    const double share = std::min(1.0, double(progress));
    const double x = thumb.x() + thumb.width() - 1;
    // Nothing left to buffer, or no known end (a zero, unknown or live duration): no width.
    const double ahead = std::isfinite(maximum) && std::isfinite(value) && maximum > 0
                             ? std::clamp((double(maximum) - value) / maximum, 0.0, 1.0)
                             : 0.0;
    const double usable = std::max(0.0, track.width() - thumb.width() + 1);
    double width = share * usable * ahead;
    if (x + width > track.right())
        width = track.right() - x;
    // A thumb reaching past the track's end makes the width negative, so it is raised to zero.
    return QRectF(x, track.y(), std::max(0.0, width), track.height());
}

void QVRSlider::setProgress(float progress) {
    // Kept as given, even above 1 or not finite; the limits apply only when drawing.
    m_progress = progress;
    layoutBuffer();
}

void QVRSlider::layoutBuffer() {
    // Hidden, the bar keeps its last place.
    if (!std::isfinite(m_progress) || m_progress <= 0) {
        m_bufferView->hide();
        return;
    }
    const QRectF bounds(rect());
    const QRectF track = trackRectForBounds(bounds);
    const QRectF thumb = thumbRectForBounds(bounds, track, value());
    // Rounds outwards to whole pixels, so fractional edges stay covered.
    m_bufferView->setGeometry(
        bufferRect(track, thumb, m_progress, value(), maximumValue()).toAlignedRect());
    m_bufferView->show();
    m_bufferView->raise();
}

void QVRSlider::resizeEvent(QResizeEvent* event) {
    Slider::resizeEvent(event);
    if (m_bufferView->isVisible())
        layoutBuffer();
}

bool QVRSlider::beginTrackingWithTouch(const QPointF& location) {
    // The touched share of the width, from a minimum of 0.
    const double share = width() > 0 ? std::clamp(location.x() / width(), 0.0, 1.0) : 0.0;
    // A touch at 150 on a width of 300 with maximum 80 sets 40.
    setValue(float(share * maximumValue()), true);
    NotificationCenter::defaultCenter().post(QVRSliderTouchThumbImageDown);
    return Slider::beginTrackingWithTouch(location);
}
