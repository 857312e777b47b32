/*
 * Shows one help paragraph in a transparent cell that can't be selected, with the label inset on
 * both sides and as high as the cell.
 */
#include "screens/help/QVRHelpCell.h"

#include "core/ui/UIFontQVR.h"

QVRHelpCell::QVRHelpCell(const QString& identifier, QWidget* parent)
    : TableViewCell(identifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    auto* label = new Label(this);
    label->setObjectName(QStringLiteral("sectionRowTextLabel"));
    label->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 17));
    label->setTextColor(QColor(0xCC, 0xCC, 0xCC));
    label->setNumberOfLines(0);
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sectionRowTextLabel = label;
}

void QVRHelpCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The base class lays out first. A cell narrower than both insets, 160 together, gives the
    // label width 0.
    if (m_sectionRowTextLabel)
        m_sectionRowTextLabel->setGeometry(sideInset, 0, qMax(0, width() - 2 * sideInset),
                                           height());
}
