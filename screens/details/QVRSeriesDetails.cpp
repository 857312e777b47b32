/*
 * Stacks a series' title, season line and description. Each part is placed from the bottom edge of
 * the one above, so the geometry must be set in that order.
 */
#include "screens/details/QVRSeriesDetails.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/Label.h"

QVRSeriesDetails::QVRSeriesDetails(QWidget* parent)
    : QVRDetailsPanel(parent)
    , m_seasonDetailsLabel(makeLabel(this, "seasonDetailsLabel", UIFontQVR::systemFontOfSize(15),
                                     UIColorQVR::contentSliderSubtitleTextColor()))
    , m_descriptionDetailsLabel(makeDescription("descriptionDetailsLabel")) {}

void QVRSeriesDetails::layoutContent() {
    const int w = std::max(0, width() - 2 * inset);
    titleLabel()->setGeometry(inset, inset, w, titleLabel()->heightForWidth(w));
    m_seasonDetailsLabel->setGeometry(inset, titleLabel()->geometry().bottom() + 9, w, 22);
    // Bottom is the last row inside the rectangle, so 17 leaves 16 free rows above the
    // description.
    m_descriptionDetailsLabel->setGeometry(inset, m_seasonDetailsLabel->geometry().bottom() + 17, w,
                                           m_descriptionDetailsLabel->heightForWidth(w));
}
