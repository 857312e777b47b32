#pragma once

#include <QVideoFrame>
#include <QWidget>

// Paints the latest video frame with QPainter, so the picture shows offscreen and in grabs too.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    // An MPMovieScalingMode.
    void setScalingMode(int mode);
    int scalingMode() const { return m_scalingMode; }
    void setFrame(const QVideoFrame& frame);
    bool hasFrame() const { return m_frame.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVideoFrame m_frame;
    int m_scalingMode = 1;
};
