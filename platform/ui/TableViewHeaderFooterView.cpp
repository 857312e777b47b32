#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/Label.h"

#include <QMouseEvent>

namespace {

constexpr int kTextInset = 15;
// Further than this from the press, the pointer is dragging, not tapping.
constexpr int kTapSlop = 10;

} // namespace

TableViewHeaderFooterView::TableViewHeaderFooterView(const QString& reuseIdentifier,
                                                     QWidget* parent)
    : View(parent)
    , m_reuseIdentifier(reuseIdentifier) {}

Label* TableViewHeaderFooterView::textLabel() {
    if (!m_textLabel) {
        m_textLabel = new Label(this);
        m_textLabel->setObjectName(QStringLiteral("textLabel"));
        layoutSubviews();
        m_textLabel->show();
    }
    return m_textLabel;
}

void TableViewHeaderFooterView::setBackgroundView(QWidget* view) {
    if (m_backgroundView == view)
        return;
    if (m_backgroundView)
        m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->lower();
    view->show();
}

void TableViewHeaderFooterView::layoutSubviews() {
    if (m_backgroundView)
        m_backgroundView->setGeometry(rect());
    if (m_textLabel)
        m_textLabel->setGeometry(rect().adjusted(kTextInset, 0, -kTextInset, 0));
}

void TableViewHeaderFooterView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutSubviews();
}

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
