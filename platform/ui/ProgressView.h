#pragma once

#include "platform/ui/View.h"

// A bar filled from the left by its progress: a track of one tint, the done part in another.
// Progress is kept within 0-1; not a number counts as 0.
class ProgressView : public View {
    Q_OBJECT
public:
    explicit ProgressView(QWidget* parent = nullptr);

    void setProgress(float progress);
    float progress() const { return m_progress; }

    // Invalid: the palette's highlight colour and a dim grey.
    void setProgressTintColor(const QColor& color);
    QColor progressTintColor() const;
    void setTrackTintColor(const QColor& color);
    QColor trackTintColor() const;

    static float clampedProgress(float progress);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_progress = 0;
    QColor m_progressTint;
    QColor m_trackTint;
};
