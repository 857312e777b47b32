/*
 * Shows a section's letter in a label 50 wide over a stretched picture, with setTitle feeding both
 * the visible text and the accessible name.
 */
#include "screens/listing/QVRProgramListingHeader.h"

#include "core/ui/UIFontQVR.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

QVRProgramListingHeader::QVRProgramListingHeader(const QString& reuseIdentifier, QWidget* parent)
    : TableViewHeaderFooterView(reuseIdentifier, parent) {
    auto* background = new ImageView;
    background->setContentMode(ImageView::ContentMode::ScaleToFill);
    background->setImageNamed(QStringLiteral("bg_table_header"));
    setBackgroundView(background);

    auto* label = new Label(this);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 15));
    label->setTextColor(Qt::white);
    // Only a starting frame, 24 high; layoutSubviews replaces it with the height the header really
    // has.
    label->setGeometry(20, 0, 50, int(headerHeight));
    m_titleLabel = label;
    // The table writes the section title there too; only the letter label shows it.
    textLabel()->hide();
}

void QVRProgramListingHeader::setTitle(const QString& title) {
    m_titleLabel->setText(title);
    setAccessibleName(title);
}

void QVRProgramListingHeader::layoutSubviews() {
    TableViewHeaderFooterView::layoutSubviews();
    // Position and width stay fixed, so a wider table leaves the letter at the left edge.
    m_titleLabel->setGeometry(20, 0, 50, height());
}
