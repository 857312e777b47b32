/*
 * Turns changes of a cell's selected and highlighted state into repaints and a signal, and paints
 * the background that shows them. A repeated value does neither, and the signal goes out after the
 * new value is stored, so listeners read the current state.
 */
#include "platform/ui/CollectionViewCell.h"

#include <QPainter>
#include <QPainterPath>

CollectionViewCell::CollectionViewCell(QWidget* parent)
    : View(parent) {
    // The collection view holds the keyboard focus and moves it between its cells.
    setFocusPolicy(Qt::NoFocus);
}

void CollectionViewCell::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    emit stateChanged();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
    emit stateChanged();
}

void CollectionViewCell::setSelectedBackgroundColor(const QColor& color) {
    m_selectedBackgroundColor = color;
    update();
}

void CollectionViewCell::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    // Either state is enough, and both share one colour; the fill goes over what View has painted
    // but under the child widgets.
    if (!(m_selected || m_highlighted) || !m_selectedBackgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius() > 0);
    painter.fillPath(boundsPath(), m_selectedBackgroundColor);
}
