/*
 * Turns the pull distance its table reports into a spinner and a single refresh request per pull.
 * Distance and refreshing state both feed updateSpinner, which alone decides whether the spinner
 * spins, fades or hides. Refreshing started by a pull and by code share setRefreshing, but only
 * the pull emits valueChanged.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/ActivityIndicator.h"

#include <algorithm>

RefreshControl::RefreshControl(QWidget* parent)
    : View(parent)
    , m_spinner(new ActivityIndicator(this)) {
    setObjectName(QStringLiteral("refreshControl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setObjectName(QStringLiteral("refreshSpinner"));
    // updateSpinner controls visibility itself, since a stopped spinner must still show while it
    // fades in.
    m_spinner->setHidesWhenStopped(false);
    m_spinner->setStyle(ActivityIndicator::Style::Large);
    resize(width(), controlHeight);
    updateSpinner();
}

void RefreshControl::beginRefreshing() {
    setRefreshing(true);
}

void RefreshControl::endRefreshing() {
    setRefreshing(false);
}

void RefreshControl::setRefreshing(bool refreshing) {
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    updateSpinner();
    emit refreshingChanged(refreshing);
}

void RefreshControl::setTintColor(const QColor& color) {
    m_spinner->setColor(color);
}

QColor RefreshControl::tintColor() const {
    return m_spinner->color();
}

void RefreshControl::setPullDistance(double distance, bool dragging) {
    m_pullDistance = std::max(0.0, distance);
    // Held at 100 after a refresh ended, the control stays disarmed; only a distance of 0 lets the
    // next pull trigger.
    if (m_pullDistance <= 0)
        m_armed = true;
    updateSpinner();
    if (dragging && m_armed && !m_refreshing && m_pullDistance >= triggerDistance) {
        // Disarmed before the signals go out, so a slot that ends the refresh at once cannot make
        // the same pull trigger again.
        m_armed = false;
        setRefreshing(true);
        emit valueChanged();
    }
}

void RefreshControl::updateSpinner() {
    if (m_refreshing) {
        View::setAlpha(m_spinner, 1);
        m_spinner->show();
        m_spinner->startAnimating();
        return;
    }
    m_spinner->stopAnimating();
    m_spinner->setVisible(m_pullDistance > 0);
    // A pull of 40 out of 80 gives half opacity; beyond 80 it stays opaque.
    View::setAlpha(m_spinner, std::min(1.0, m_pullDistance / triggerDistance));
}

void RefreshControl::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    const QSize size = m_spinner->sizeHint();
    m_spinner->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}
