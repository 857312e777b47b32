/*
 * Shows the selection look of a cell. The state setters return early when nothing changes;
 * otherwise they end in restack, which picks the cell's own selected background view or a tinted
 * one made on demand, shows or hides it and fixes the stacking order. layoutSubviews keeps both
 * stretched over the cell.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Label.h"

#include <QStringList>

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewReusableView(reuseIdentifier, parent) {}

void TableViewCell::setSelectedBackgroundView(QWidget* view) {
    replaceView(m_selectedBackgroundView, view);
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    restack();
}

void TableViewCell::setSelectionColor(const QColor& color) {
    m_selectionColor = color;
    if (m_defaultSelectionView)
        m_defaultSelectionView->setBackgroundColor(color);
}

void TableViewCell::setSelected(bool selected, bool) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    restack();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    restack();
}

void TableViewCell::restack() {
    const bool marked = m_selected || m_highlighted;
    QWidget* look = m_selectedBackgroundView;
    if (!look && m_selectionStyle == SelectionStyle::Default && marked) {
        if (!m_defaultSelectionView) {
            m_defaultSelectionView = new View(this);
            m_defaultSelectionView->setBackgroundColor(m_selectionColor);
            // layoutSubviews only runs on a resize, so a view made between resizes has to be sized
            // here.
            m_defaultSelectionView->setGeometry(rect());
        }
        look = m_defaultSelectionView;
    }
    // When an unmarked cell has no view of its own, look is null here, and this is what hides the
    // tint.
    if (m_defaultSelectionView && m_defaultSelectionView != look)
        m_defaultSelectionView->hide();
    if (look) {
        look->setVisible(marked && m_selectionStyle != SelectionStyle::None);
        // Lowered before the base class lowers the background view; the other order would put the
        // look beneath the background.
        look->lower();
    }
    // The background beneath everything, the selection look just above it.
    TableViewReusableView::restack();
}

QString TableViewCell::accessibilityLabel() const {
    QStringList texts;
    // The search includes nested labels, and isHidden leaves in a label that is out of sight only
    // because its parent is.
    for (const Label* label : findChildren<Label*>()) {
        if (!label->isHidden() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts.join(QStringLiteral(", "));
}

void TableViewCell::layoutSubviews() {
    TableViewReusableView::layoutSubviews();
    for (QWidget* view :
         {m_selectedBackgroundView.data(), static_cast<QWidget*>(m_defaultSelectionView.data())}) {
        if (view)
            view->setGeometry(rect());
    }
}
