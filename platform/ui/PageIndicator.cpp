/*
 * Draws a row of page dots and keeps the widget at the size that row needs. The setters clamp
 * their input, refit the widget where the geometry depends on it, and repaint.
 * sizeForNumberOfPages and dotRect share the same row arithmetic, so the dots stay centred in the
 * fitted size.
 */
#include "platform/ui/PageIndicator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Room around the dots, so that a finger can find them.
constexpr qreal kMargin = 44;
constexpr qreal kOutline = 1;

} // namespace

PageIndicator::PageIndicator(QWidget* parent)
    : View(parent) {
    setFocusPolicy(Qt::NoFocus);
    sizeToFit();
}

void PageIndicator::setNumberOfPages(int pages) {
    m_pages = std::max(0, pages);
    // The current page follows a shrinking count: page 4 of 5 becomes page 2 when 3 are left. The
    // inner max keeps the upper bound at 0 without pages, as std::clamp needs its bounds in order.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_pages - 1));
    sizeToFit();
    update();
}

void PageIndicator::setCurrentPage(int page) {
    m_currentPage = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

void PageIndicator::setCurrentPageIndicatorColor(const QColor& color) {
    m_currentColor = color;
    update();
}

void PageIndicator::setPageIndicatorColor(const QColor& color) {
    m_otherColor = color;
    update();
}

void PageIndicator::setOutlinesOtherDots(bool outlines) {
    m_outlinesOthers = outlines;
    update();
}

void PageIndicator::setDotDiameter(qreal diameter) {
    // NaN and infinity count as 0, which keeps them out of the size arithmetic.
    m_diameter = std::isfinite(diameter) ? std::max<qreal>(0, diameter) : 0;
    sizeToFit();
    update();
}

void PageIndicator::setDotSpacing(qreal spacing) {
    m_spacing = std::isfinite(spacing) ? std::max<qreal>(0, spacing) : 0;
    sizeToFit();
    update();
}

QSize PageIndicator::sizeForNumberOfPages(int pages) const {
    // Three pages with the default dots give 3 × 8 + 2 × 8 + 44 = 84 pixels.
    const qreal width = pages * m_diameter + (pages - 1) * m_spacing + kMargin;
    const qreal height = std::max(m_diameter + 4, kMargin);
    return {int(std::ceil(std::max<qreal>(0, width))), int(std::ceil(height))};
}

QSize PageIndicator::sizeHint() const {
    return sizeForNumberOfPages(m_pages);
}

void PageIndicator::sizeToFit() {
    const QSize fitted = sizeForNumberOfPages(m_pages);
    if (size() != fitted)
        resize(fitted);
}

// Undoes a size set from outside. The resize this causes arrives here again, finds the size
// fitting and ends.
void PageIndicator::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    sizeToFit();
}

QRectF PageIndicator::dotRect(int page) const {
    // With three default dots in 84 pixels the row is 40 wide, so the dots start at 22, 38 and 54.
    const qreal row = m_pages * m_diameter + (m_pages - 1) * m_spacing;
    const qreal left = (width() - row) / 2 + page * (m_diameter + m_spacing);
    return {left, (height() - m_diameter) / 2, m_diameter, m_diameter};
}

void PageIndicator::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (m_pages == 0 || m_diameter <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < m_pages; ++page) {
        const QRectF dot = dotRect(page);
        if (page == m_currentPage || !m_outlinesOthers) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(page == m_currentPage ? m_currentColor : m_otherColor);
            painter.drawEllipse(dot);
            continue;
        }
        // Inside the dot's bounds, so outlined and filled dots are the same size.
        const qreal inset = kOutline / 2;
        painter.setPen(QPen(m_otherColor, kOutline));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(inset, inset, -inset, -inset));
    }
}
