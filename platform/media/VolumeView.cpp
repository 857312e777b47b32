/*
 * Ties a slider to the shared audio session in both directions: user changes are written to the
 * session, and its change notifications move the slider.
 */
#include "platform/media/VolumeView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Slider.h"

VolumeView::VolumeView(QWidget* parent)
    : QWidget(parent)
    , m_slider(new Slider(this)) {
    m_slider->setObjectName(QStringLiteral("volumeSlider"));
    m_slider->setAccessibleName(tr("Volume"));
    m_slider->setKeyboardStep(0.05f);
    AudioSession& session = AudioSession::sharedInstance();
    // Set before the target is added, so this first value is not written back to the session.
    m_slider->setValue(session.outputVolume());
    m_slider->addTarget(this, QStringLiteral("volumeChanged"), ControlEvent::ValueChanged, [this] {
        AudioSession::sharedInstance().setOutputVolume(m_slider->value());
    });
    NotificationCenter::defaultCenter().addObserver(
        this, AudioSessionOutputVolumeDidChangeNotification, &session, [this](const Notification&) {
            // While the user drags, session changes are ignored so that the thumb does not jump
            // away from the pointer.
            if (!m_slider->isTracking())
                m_slider->setValue(AudioSession::sharedInstance().outputVolume());
        });
}

VolumeView::~VolumeView() = default;

QSize VolumeView::sizeHint() const {
    return m_slider->sizeHint();
}

void VolumeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the slider, so it must be resized here to keep filling the view.
    m_slider->setGeometry(rect());
}
