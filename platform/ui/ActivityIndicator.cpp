/*
 * Draws a spinner and steps it with a repeating timer that exists just while the indicator is both
 * animating and visible. Starting, stopping, showing and hiding all end in updateTimer(), which
 * compares that wish with the timer's state and creates or drops the timer. Its callback advances
 * m_phase and asks for a repaint, and paintEvent() derives the opacity of the spokes from the
 * phase.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/foundation/Timer.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSpokes = 12;
// One step per spoke, so a full turn takes one second.
constexpr double kStepSeconds = 1.0 / kSpokes;

} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent)
    : View(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHidden(true);
}

ActivityIndicator::~ActivityIndicator() {
    if (m_timer)
        m_timer->invalidate();
}

void ActivityIndicator::startAnimating() {
    m_animating = true;
    if (m_hidesWhenStopped)
        show();
    updateTimer();
}

void ActivityIndicator::stopAnimating() {
    m_animating = false;
    if (m_hidesWhenStopped)
        hide();
    updateTimer();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor ActivityIndicator::color() const {
    return m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
}

void ActivityIndicator::setStyle(Style style) {
    m_style = style;
    updateGeometry();
    update();
}

QSize ActivityIndicator::sizeHint() const {
    return m_style == Style::Large ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    View::showEvent(event);
    updateTimer();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    updateTimer();
}

void ActivityIndicator::updateTimer() {
    const bool wanted = m_animating && isVisible();
    // A repeated start leaves a running timer alone. Past this check an unwanted timer is known to
    // be non-null and valid.
    if (wanted == (m_timer && m_timer->isValid()))
        return;
    if (!wanted) {
        m_timer->invalidate();
        m_timer.reset();
        return;
    }
    m_timer = Timer::scheduledTimer(kStepSeconds, true, this, [this](Timer&) {
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max<qreal>(1.5, side / 10);
    QPen pen(color(), thickness, Qt::SolidLine, Qt::RoundCap);
    painter.translate(width() / 2.0, height() / 2.0);
    // With m_phase 3, spoke 3 is 0 behind (opacity 1), spoke 2 is 1 behind (about 0.93) and spoke
    // 4 is (3 - 4 + 12) % 12 = 11 behind (0.25). Adding kSpokes keeps the remainder from going
    // negative.
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke leads; the ones behind it fade out.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        painter.setOpacity(1.0 - 0.75 * behind / (kSpokes - 1));
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        // The round cap adds half the thickness. For a side of 20 the line runs from 4.5 to 9 and
        // its cap ends at 10, the widget's edge.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        painter.restore();
    }
}
