/*
 * Stores the latest frame and draws it scaled and centred on black when Qt asks for a paint, so
 * frames replaced before then are never converted.
 */
#include "platform/media/VideoView.h"

#include "platform/media/MediaPlayerController.h"

#include <QPainter>

VideoView::VideoView(QWidget* parent)
    : QWidget(parent) {
    // Promises Qt that every pixel gets painted, which is why painting starts by filling the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void VideoView::setScalingMode(int mode) {
    m_scalingMode = mode;
    update();
}

void VideoView::setFrame(const QVideoFrame& frame) {
    m_frame = frame;
    // A hidden view still keeps the frame, so showing it paints the newest one.
    if (isVisible())
        update();
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isValid())
        return;
    // Converted only when painted: hidden views cost nothing per frame.
    const QImage image = m_frame.toImage();
    if (image.isNull())
        return;
    QSize size = image.size();
    switch (m_scalingMode) {
    case MPMovieScalingModeNone:
        break;
    case MPMovieScalingModeAspectFill:
        // A 1920x1080 image in a 400x400 view becomes 711x400 and its sides are cut off; the
        // default case gives 400x225 with black bars.
        size.scale(this->size(), Qt::KeepAspectRatioByExpanding);
        break;
    case MPMovieScalingModeFill:
        size = this->size();
        break;
    default:
        size.scale(this->size(), Qt::KeepAspectRatio);
        break;
    }
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}
