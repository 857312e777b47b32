/*
 * Shows an episode as a cell with a picture, a selection mark and two labels, and offers static
 * helpers that build the texts. The helpers only return strings; putting them into the labels is
 * up to the caller. Places are computed by hand on a resize, while selecting changes just the mark
 * and the text colours and leaves the geometry alone.
 */
#include "screens/views/QVRSliderItem.h"

#include "core/model/QVREpisode.h"
#include "core/model/QVRSeries.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ExclusiveTouch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QResizeEvent>

namespace {

constexpr int kMarkHeight = 4;
constexpr int kTitleGap = 8;
constexpr int kTitleHeight = 22;
constexpr int kSubtitleHeight = 36;

// An absent number becomes an empty text, but a zero is printed as 0.
QString numberText(std::optional<qint64> number) {
    return number ? QString::number(*number) : QString();
}

} // namespace

// The mark is created after the picture and so is drawn over its lower edge.
QVRSliderItem::QVRSliderItem(QWidget* parent)
    : CollectionViewCell(parent)
    , m_imageView(new ImageView(this))
    , m_selectedView(new View(this))
    , m_titleLabel(new Label(this))
    , m_subtitleLabel(new Label(this)) {
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setImageNamed(QStringLiteral("no_image_small"));

    m_selectedView->setObjectName(QStringLiteral("selectedView"));
    m_selectedView->setBackgroundColor(UIColorQVR::QVRSignupLinkColor());

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(UIFontQVR::titleFontMedium());
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitleLabel->setFont(UIFontQVR::systemFontOfSize(13));
    m_subtitleLabel->setNumberOfLines(2);
    m_subtitleLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The casts give the list a single element type, without which the loop over a braced list
    // would not compile.
    for (QWidget* child :
         {static_cast<QWidget*>(m_imageView), static_cast<QWidget*>(m_selectedView),
          static_cast<QWidget*>(m_titleLabel), static_cast<QWidget*>(m_subtitleLabel)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its parts take no presses themselves, so the cell holds the window's touch for them.
    ExclusiveTouch::setExclusiveTouch(this);
    // Comes last because it works on the mark and both labels; it also gives them their first text
    // colours, which are not set above.
    setItemSelected(false);
}

QString QVRSliderItem::identifier() {
    return QStringLiteral("QVRSliderItem");
}

void QVRSliderItem::setItemSelected(bool selected) {
    m_selectedView->setHidden(!selected);
    m_titleLabel->setTextColor(selected ? UIColorQVR::contentSliderTitleSelectedTextColor()
                                        : UIColorQVR::contentSliderTitleTextColor());
    m_subtitleLabel->setTextColor(selected ? UIColorQVR::contentSliderSubtitleSelectedTextColor()
                                           : UIColorQVR::contentSliderSubtitleTextColor());
}

void QVRSliderItem::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    layoutContent();
}

// The picture keeps 16:9 of the width; the texts take what is left below it.
void QVRSliderItem::layoutContent() {
    const int w = width();
    // At 240 by 220 the width asks for 135 and the height leaves 220 - 22 - 36 - 8 = 154, so the
    // picture is 135 high. At 240 by 180 only 114 is left and the picture is shortened to keep
    // room for the texts. Below a height of 66 the rest is negative, and the picture gets 0.
    const int pictureHeight =
        std::max(0, std::min(w * 9 / 16, height() - kTitleHeight - kSubtitleHeight - kTitleGap));
    m_imageView->setGeometry(0, 0, w, pictureHeight);
    m_selectedView->setGeometry(0, pictureHeight - kMarkHeight, w, kMarkHeight);
    const int titleTop = pictureHeight + kTitleGap;
    m_titleLabel->setGeometry(0, titleTop, w, kTitleHeight);
    // In the 240 by 220 case the title starts at 143 and the subtitle at 165, ending at 201.
    m_subtitleLabel->setGeometry(0, titleTop + kTitleHeight, w, kSubtitleHeight);
}

QString QVRSliderItem::titleText(const QVREpisode& episode, const QVRSeries* series) {
    // A missing series and one with an empty title both fall back to the episode's own name.
    if (series && !series->seriesTitle().isEmpty())
        return series->seriesTitle();
    return episode.episodeName();
}

QString QVRSliderItem::seasonText(const QVREpisode& episode) {
    // Tests for an absent number only, so a season 0 would still be named.
    if (!episode.seasonNumber())
        return {};
    return formatString(LocalizedString(QStringLiteral("season %@")),
                        {QString::number(*episode.seasonNumber())});
}

QString QVRSliderItem::episodeText(const QVREpisode& episode) {
    // One of the two numbers is enough. Where the localized pattern keeps the form of its key,
    // episode 3 of 10 reads "episode 3:10", and without the total "episode 3:".
    if (!episode.episodeNumber() && !episode.numberOfEpisodesInSeason())
        return {};
    return formatString(
        LocalizedString(QStringLiteral("episode %@:%@")),
        {numberText(episode.episodeNumber()), numberText(episode.numberOfEpisodesInSeason())});
}

QString QVRSliderItem::subtitleText(const QVREpisode& episode, const QString& channel) {
    // The line break is added even when both number texts are empty, so the channel stays on the
    // second of the label's two lines.
    return seasonText(episode) + episodeText(episode) + QLatin1Char('\n') + channel;
}

void QVRSliderItem::setItemSelectedAt(CollectionView& slider, const IndexPath& indexPath,
                                      bool selected) {
    // The cast gives null for a missing cell and for a cell of another type, and the call then
    // does nothing. The choice is not remembered here, so a cell that appears later needs its
    // state set separately.
    if (auto* cell = qobject_cast<QVRSliderItem*>(slider.cellForItemAtIndexPath(indexPath)))
        cell->setItemSelected(selected);
}
