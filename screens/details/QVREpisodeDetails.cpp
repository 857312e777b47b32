/*
 * Builds an episode's panel and stacks its parts from top to bottom by hand. The constructor
 * creates the labels, the logo and the guide box; layoutContent then runs a single y position down
 * the panel, each part moving it on for the next. The layout runs again when the logo's picture
 * changes, because the channel label starts where the logo ends.
 */
#include "screens/details/QVREpisodeDetails.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {

constexpr int kLine = 22;
constexpr int kLogoHeight = 32;
constexpr int kLogoMostWidth = 96;
constexpr int kGuidePadding = 12;

} // namespace

// Members are initialised in the order the class declares them: m_guide must stay declared before
// the two labels that take it as parent.
QVREpisodeDetails::QVREpisodeDetails(QWidget* parent)
    : QVRDetailsPanel(parent)
    , m_seasonLabel(makeLabel(this, "seasonDeatailsLabel", UIFontQVR::systemFontOfSize(15),
                              UIColorQVR::contentSliderSubtitleTextColor()))
    , m_channelLogo(new ImageView(this))
    , m_channelLabel(makeLabel(this, "channelDetailsLabel", UIFontQVR::systemFontOfSize(15),
                               UIColorQVR::contentSliderTitleTextColor()))
    , m_guide(new View(this))
    , m_publishedLabel(makeLabel(m_guide, "publishedDetailslabel", UIFontQVR::systemFontOfSize(14),
                                 UIColorQVR::contentSliderSubtitleSelectedTextColor()))
    , m_availableLabel(makeLabel(m_guide, "availableDetailsLabel", UIFontQVR::systemFontOfSize(14),
                                 UIColorQVR::contentSliderSubtitleSelectedTextColor()))
    , m_nextEpisodeLabel(makeLabel(this, "nextEpisodeLabel", UIFontQVR::systemFontOfSize(14),
                                   UIColorQVR::contentSliderSubtitleTextColor()))
    , m_descriptionLabel(makeDescription("descriptionLabel")) {
    m_channelLogo->setObjectName(QStringLiteral("channelLogoImageView"));
    m_channelLogo->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // A new picture can have another width, which moves the channel label.
    connect(m_channelLogo, &ImageView::imageChanged, this, &QVREpisodeDetails::layoutContent);
    m_guide->setObjectName(QStringLiteral("EPGContainerView"));
    m_guide->setCornerRadius(guideCornerRadius);
    m_guide->setBackgroundColor(UIColorQVR::colorFromHexString(QStringLiteral("17181A")));
    m_nextEpisodeLabel->setHidden(true);
}

void QVREpisodeDetails::layoutContent() {
    // A panel narrower than its two insets gets width 0, not a negative one.
    const int w = std::max(0, width() - 2 * inset);
    titleLabel()->setGeometry(inset, inset, w, titleLabel()->heightForWidth(w));
    // QRect's bottom is the last row inside the rectangle, so 9 leaves 8 free rows: a title at 16
    // with height 20 ends in row 35, and the next line starts at 44.
    int y = titleLabel()->geometry().bottom() + 9;
    m_seasonLabel->setGeometry(inset, y, w, kLine);
    y += kLine + 12;
    // The logo keeps its shape at its height, the channel's name beside it.
    const int logo = m_channelLogo->widthForHeight(kLogoHeight);
    // Without a usable width the logo takes a 32 by 32 square; a logo 150 wide is held to 96 and
    // scaled to fit.
    const int logoWidth = logo > 0 ? std::min(logo, kLogoMostWidth) : kLogoHeight;
    m_channelLogo->setGeometry(inset, y, logoWidth, kLogoHeight);
    // Centred on the logo: (32 - 22) / 2 puts the text 5 below the logo's top.
    m_channelLabel->setGeometry(inset + logoWidth + 8, y + (kLogoHeight - kLine) / 2,
                                w - logoWidth - 8, kLine);
    y += kLogoHeight + 12;
    m_guide->setGeometry(inset, y, w, 2 * kLine + 2 * kGuidePadding);
    // Relative to the guide box, the parent of both labels.
    m_publishedLabel->setGeometry(kGuidePadding, kGuidePadding, w - 2 * kGuidePadding, kLine);
    m_availableLabel->setGeometry(kGuidePadding, kGuidePadding + kLine, w - 2 * kGuidePadding,
                                  kLine);
    // A hidden guide takes no room; a shown one moves the description down by 68 + 16 = 84.
    // isHidden, unlike isVisible, doesn't depend on the panel itself being on screen.
    if (!m_guide->isHidden())
        y += m_guide->height() + 16;
    m_descriptionLabel->setGeometry(inset, y, w, m_descriptionLabel->heightForWidth(w));
}
