/*
 * Builds the cell from a logo, two labels, a picture, a progress bar and a button, and stacks them
 * by hand on each resize. The cell asks for no guide itself: its owner passes an entry and a time
 * to showEntry, or calls showUnavailable, and the cell turns them into title, picture and
 * progress. The logo is the one part whose frame also depends on its image, so it is placed again
 * when that changes. A tap on the button runs the play block with the stored item index, so the
 * owner has to set both for the row the cell stands for.
 */
#include "screens/live/QVRLiveView.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/ExclusiveTouch.h"
#include "platform/ui/Images.h"

#include <QResizeEvent>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int margin = 12;
constexpr int logoHeight = 36;
constexpr int captionHeight = 18;
constexpr int titleHeight = 24;
constexpr int progressHeight = 4;
constexpr int buttonHeight = 36;
const QColor panel(0x17, 0x18, 0x1A);
const QColor secondary(0x95, 0x95, 0x95);
const QColor accent(0xE9, 0x08, 0x00);
} // namespace

QVRLiveView::QVRLiveView(QWidget* parent)
    : CollectionViewCell(parent) {
    setBackgroundColor(panel);
    setCornerRadius(3);

    m_channelLogo = new ImageView(this);
    m_channelLogo->setObjectName(QStringLiteral("channelLogo"));
    m_channelLogo->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // The image can arrive after the last resize, and its shape decides the logo's width, so each
    // new image places the logo again.
    connect(m_channelLogo, &ImageView::imageChanged, this, &QVRLiveView::placeLogo);

    m_shownOnLabel = new Label(LocalizedString(QStringLiteral("showing_on")), this);
    m_shownOnLabel->setObjectName(QStringLiteral("shownOnLabel"));
    m_shownOnLabel->setFont(UIFontQVR::systemFontOfSize(13));
    m_shownOnLabel->setTextColor(secondary);

    m_titleLabel = new Label(LocalizedString(QStringLiteral("loading")), this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(UIFontQVR::titleFontMedium());
    m_titleLabel->setTextColor(Qt::white);

    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setImageNamed(QStringLiteral("no_image_small"));

    m_progressView = new ProgressView(this);
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setProgressTintColor(accent);

    m_liveButton = new Button(this);
    m_liveButton->setObjectName(QStringLiteral("liveButton"));
    m_liveButton->setTitle(LocalizedString(QStringLiteral("watch_live")));
    m_liveButton->setTitleColor(UIColorQVR::colorFromHexString(QStringLiteral("#CCCCCC")));
    m_liveButton->setTitleColor(Qt::white, ControlState::Highlighted);
    connect(m_liveButton, &Button::tapped, this, &QVRLiveView::playLive);
    // While it is pressed no other view of the window takes a touch: one channel at a time.
    ExclusiveTouch::setExclusiveTouch(m_liveButton);
}

void QVRLiveView::playLive() {
    // A copy: the block may replace itself.
    if (const PlayBlock play = m_playBlock)
        play(m_itemIndex);
}

// Counts in seconds since the epoch. For an entry of 1800 s, a time 450 s after the start gives
// 0.25, a time before the start gives 0 and one past the stop gives 1. Invalid times and a stop at
// or before the start return early, which also keeps the division away from zero.
float QVRLiveView::progressOf(const QVREPG& entry, double now) {
    if (!entry.startTime().isValid() || !entry.stopTime().isValid())
        return 0;
    const double start = entry.startTime().toMSecsSinceEpoch() / 1000.0;
    const double length = entry.stopTime().toMSecsSinceEpoch() / 1000.0 - start;
    if (length <= 0)
        return 0;
    return float(qBound(0.0, (now - start) / length, 1.0));
}

void QVRLiveView::showEntry(const std::shared_ptr<QVREPG>& entry, double now) {
    QString title;
    QString picture;
    if (entry) {
        // The test is for null, not for empty: an episode title that is set but empty still wins
        // over the programme's title. The picture below is chosen the same way.
        title = !entry->episodeTitle().isNull() ? entry->episodeTitle() : entry->programTitle();
        picture = !entry->episodeImageURL().isNull() ? entry->episodeImageURL()
                                                     : entry->programImageUrl();
    }
    m_titleLabel->setText(title);
    const QPixmap placeholder = Images::imageNamed(QStringLiteral("no_image_small"));
    // Reached without an entry as well as with an entry that has no picture. Setting the
    // placeholder replaces what the previous entry or channel left in a reused cell.
    if (picture.isEmpty())
        m_imageView->setImage(placeholder);
    else
        m_imageView->setImageWithURL(QUrl(picture), placeholder);
    m_progressView->setProgress(entry ? progressOf(*entry, now) : 0);
    setAccessibleName(title);
}

// Changes the title, the progress and the accessible name only; the picture stays as it was.
void QVRLiveView::showUnavailable() {
    m_titleLabel->setText(LocalizedString(QStringLiteral("unavailable")));
    m_progressView->setProgress(0);
    setAccessibleName(m_titleLabel->text());
}

// The logo stands at the left edge of the texts below it, as wide as its picture's shape wants
// at the logo's height, up to half the cell.
void QVRLiveView::placeLogo() {
    const int most = (width() - 2 * margin) / 2;
    // In a cell 300 wide, most is (300 - 24) / 2 = 138: an image that wants 90 gets 90, one that
    // wants 200 gets 138, and a width of 0 or less takes the full 138.
    const int wide = m_channelLogo->widthForHeight(logoHeight);
    m_channelLogo->setGeometry(margin, margin, wide > 0 ? std::min(wide, most) : most, logoHeight);
}

void QVRLiveView::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    const int inner = width() - 2 * margin;
    int y = margin;
    placeLogo();
    y += logoHeight + 8;
    m_shownOnLabel->setGeometry(margin, y, inner, captionHeight);
    y += captionHeight;
    m_titleLabel->setGeometry(margin, y, inner, titleHeight);
    y += titleHeight + 8;
    // The picture takes the height the fixed parts leave. At 300 high, y is 106 here, so it gets
    // 300 - 106 - 4 - 36 - 24 = 130; the bar then stands at 236 and the button at 252, ending 12
    // above the edge. A cell too low for the parts gives the picture 0 rather than a negative
    // height.
    const int pictureHeight = qMax(0, height() - y - progressHeight - buttonHeight - 2 * margin);
    m_imageView->setGeometry(margin, y, inner, pictureHeight);
    y += pictureHeight;
    m_progressView->setGeometry(margin, y, inner, progressHeight);
    y += progressHeight + margin;
    m_liveButton->setGeometry(margin, y, inner, buttonHeight);
}
