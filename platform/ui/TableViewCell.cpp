#include "platform/ui/TableViewCell.h"

#include "platform/ui/Label.h"

#include <QStringList>

namespace {

constexpr int kTextInset = 15;

} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : View(parent)
    , m_reuseIdentifier(reuseIdentifier) {}

Label* TableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = new Label(this);
        m_textLabel->setObjectName(QStringLiteral("textLabel"));
        layoutSubviews();
        m_textLabel->show();
    }
    return m_textLabel;
}

void TableViewCell::replaceView(QPointer<QWidget>& slot, QWidget* view) {
    if (slot == view)
        return;
    if (slot)
        slot->deleteLater();
    slot = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
    }
    updateSelectionLook();
}

void TableViewCell::setBackgroundView(QWidget* view) {
    replaceView(m_backgroundView, view);
}

void TableViewCell::setSelectedBackgroundView(QWidget* view) {
    replaceView(m_selectedBackgroundView, view);
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    updateSelectionLook();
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
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateSelectionLook();
}

void TableViewCell::updateSelectionLook() {
    const bool marked = m_selected || m_highlighted;
    QWidget* look = m_selectedBackgroundView;
    if (!look && m_selectionStyle == SelectionStyle::Default && marked) {
        if (!m_defaultSelectionView) {
            m_defaultSelectionView = new View(this);
            m_defaultSelectionView->setBackgroundColor(m_selectionColor);
            m_defaultSelectionView->setGeometry(rect());
        }
        look = m_defaultSelectionView;
    }
    if (m_defaultSelectionView && m_defaultSelectionView != look)
        m_defaultSelectionView->hide();
    if (look) {
        look->setVisible(marked && m_selectionStyle != SelectionStyle::None);
        look->lower();
    }
    // The background goes beneath everything, the selection look just above it.
    if (m_backgroundView) {
        m_backgroundView->lower();
        m_backgroundView->show();
    }
}

QString TableViewCell::accessibilityLabel() const {
    QStringList texts;
    for (const Label* label : findChildren<Label*>()) {
        if (!label->isHidden() && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts.join(QStringLiteral(", "));
}

void TableViewCell::layoutSubviews() {
    for (QWidget* view : {m_backgroundView.data(), m_selectedBackgroundView.data(),
                          static_cast<QWidget*>(m_defaultSelectionView.data())}) {
        if (view)
            view->setGeometry(rect());
    }
    if (m_textLabel)
        m_textLabel->setGeometry(rect().adjusted(kTextInset, 0, -kTextInset, 0));
}

void TableViewCell::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutSubviews();
}
