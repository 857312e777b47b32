#include "platform/ui/TableViewHeaderFooterView.h"

#include <QMouseEvent>

namespace {

// Further than this from the press, the pointer is dragging, not tapping.
constexpr int kTapSlop = 10;

} // namespace

TableViewHeaderFooterView::TableViewHeaderFooterView(const QString& reuseIdentifier,
                                                     QWidget* parent)
    : TableViewReusableView(reuseIdentifier, parent) {}

void TableViewHeaderFooterView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        View::mousePressEvent(event);
        return;
    }
    m_tapping = true;
    m_pressPosition = event->position().toPoint();
    event->accept();
}

bool TableViewHeaderFooterView::nearPress(const QMouseEvent* event) const {
    return (event->position().toPoint() - m_pressPosition).manhattanLength() <= kTapSlop;
}

void TableViewHeaderFooterView::mouseMoveEvent(QMouseEvent* event) {
    if (!nearPress(event))
        m_tapping = false;
    event->accept();
}

void TableViewHeaderFooterView::mouseReleaseEvent(QMouseEvent* event) {
    // Not every move may arrive (a scroller takes them once it drags): the release checks too.
    const bool tap = m_tapping && event->button() == Qt::LeftButton && nearPress(event) &&
                     rect().contains(event->position().toPoint());
    m_tapping = false;
    event->accept();
    if (tap)
        emit tapped();
}
