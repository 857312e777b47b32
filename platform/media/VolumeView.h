#pragma once

#include <QWidget>

class Slider;

// The system volume as a slider: it shows the audio session's output volume and sets it, so
// every player of the process follows. There is no route button on this platform.
class VolumeView : public QWidget {
    Q_OBJECT
public:
    explicit VolumeView(QWidget* parent = nullptr);
    ~VolumeView() override;

    // For dressing it: track and thumb images.
    Slider* volumeSlider() const { return m_slider; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Slider* m_slider;
};
