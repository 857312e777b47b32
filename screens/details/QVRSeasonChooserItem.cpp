/*
 * Gives a collection view cell one centred label that is resized with the cell to cover all of it;
 * the text is set from outside.
 */
#include "screens/details/QVRSeasonChooserItem.h"

#include "core/ui/UIColorQVR.h"
#include "platform/ui/Label.h"

QVRSeasonChooserItem::QVRSeasonChooserItem(QWidget* parent)
    : CollectionViewCell(parent)
    , m_seasonLabel(new Label(this)) {
    m_seasonLabel->setObjectName(QStringLiteral("seasonLabel"));
    m_seasonLabel->setTextAlignment(Qt::AlignCenter);
    // Mouse events pass through the label, which covers the whole cell, and so reach the cell.
    m_seasonLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picked season stands out in the accent, like the switcher's picked side.
    setSelectedBackgroundColor(UIColorQVR::QVRSignupLinkColor());
}

QString QVRSeasonChooserItem::identifier() {
    return QStringLiteral("QVRSeasonChooserItem");
}

void QVRSeasonChooserItem::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    m_seasonLabel->setGeometry(rect());
}
