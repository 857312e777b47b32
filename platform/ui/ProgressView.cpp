/*
 * Draws a flat progress bar and keeps the state behind it. The setters store a value and schedule
 * a repaint; paintEvent reads the tints back through their getters, so a palette fallback is
 * looked up at each paint and not stored. Progress is clamped before it is stored, which lets
 * painting multiply the width by it directly.
 */
#include "platform/ui/ProgressView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ProgressView::ProgressView(QWidget* parent)
    : View(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

float ProgressView::clampedProgress(float progress) {
    // NaN compares false with both bounds, so the clamp alone would not catch it.
    if (std::isnan(progress))
        return 0;
    return std::clamp(progress, 0.0f, 1.0f);
}

void ProgressView::setProgress(float progress) {
    const float clamped = clampedProgress(progress);
    if (clamped == m_progress)
        return;
    m_progress = clamped;
    update();
}

void ProgressView::setProgressTintColor(const QColor& color) {
    m_progressTint = color;
    update();
}

QColor ProgressView::progressTintColor() const {
    return m_progressTint.isValid() ? m_progressTint : palette().color(QPalette::Highlight);
}

void ProgressView::setTrackTintColor(const QColor& color) {
    m_trackTint = color;
    update();
}

QColor ProgressView::trackTintColor() const {
    return m_trackTint.isValid() ? m_trackTint : QColor(0x4a, 0x4d, 0x52);
}

QSize ProgressView::sizeHint() const {
    return {150, 4};
}

void ProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // Without a corner radius the 1e9 drops out of the minimum and the ends become half circles,
    // radius 2 for a bar 4 high.
    const qreal radius = std::min(track.height() / 2, cornerRadius() > 0 ? cornerRadius() : 1e9);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, trackTintColor());
    if (m_progress <= 0)
        return;
    // A done part narrower than two radii gets tighter corners than the track, so the clip keeps
    // it inside the track's rounded ends.
    painter.setClipPath(trackPath);
    const QRectF done(track.left(), track.top(), track.width() * m_progress, track.height());
    QPainterPath donePath;
    donePath.addRoundedRect(done, radius, radius);
    painter.fillPath(donePath, progressTintColor());
}
