/*
 * Runs the details screen of a series or an episode. From the record in m_data it loads the full
 * record, then the seasons of its series, then the episodes of one season, and the answers fill
 * the screen step by step. The current episodes feed the slider; picking a season swaps them, from
 * m_episodesDict if that season was loaded before. Requests can outlive the screen, so their
 * callbacks hold it by QPointer. A slider cell opens another details screen, and the play button
 * goes through login and a subscription check to the player.
 */
#include "screens/details/QVRDetailsViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "core/ui/NSURLQVR.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ExclusiveTouch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StoryboardSegue.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"
#include "screens/details/QVREpisodeDetails.h"
#include "screens/details/QVRSeasonChooserItem.h"
#include "screens/details/QVRSeriesDetails.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRFlowLayout.h"
#include "screens/views/QVRImageChain.h"
#include "screens/views/QVRRefreshOverlayView.h"
#include "screens/views/QVRSliderItem.h"

#include <QEvent>
#include <QLocale>

#include <algorithm>

namespace {

constexpr QSize kSliderItemSize{224, 190};
constexpr QSizeF kChooserItemSize{160, 54};
constexpr int kPlaySize = 88;
// The error a series without seasons shows: not connected to the internet.
constexpr int kNotConnected = -1009;

// Sorts from the highest key to the lowest and puts null records and records without a key last.
// The sort is stable, so records with equal keys keep the order they arrived in. Keys 2, none, 5
// come out as 5, 2, none.
template <typename Record, typename Key>
QList<std::shared_ptr<Record>> sortedDescending(QList<std::shared_ptr<Record>> records, Key key) {
    std::stable_sort(records.begin(), records.end(), [key](const auto& a, const auto& b) {
        const std::optional<qint64> x = a ? key(*a) : std::nullopt;
        const std::optional<qint64> y = b ? key(*b) : std::nullopt;
        // A record with a key goes before one without. Two records without keys give false both
        // ways and so count as equal, which std::stable_sort needs: a comparison that is true in
        // both directions breaks its contract.
        if (!x || !y)
            return x.has_value() && !y.has_value();
        return *x > *y;
    });
    return records;
}

// An absent number fills the placeholder with an empty string, not with 0, so it can't be taken
// for a real season.
QString seasonTitle(std::optional<qint64> number) {
    return formatString(LocalizedString(QStringLiteral("season %@")),
                        {number ? QString::number(*number) : QString()});
}

// The image name is the base plus the orientation: "bg_details_carousel" in portrait loads
// "bg_details_carousel-Portrait". A new base therefore needs an image for both orientations.
void setPattern(QWidget* view, const char* base, InterfaceOrientation orientation) {
    View::setBackgroundPattern(
        view, Images::imageNamed(QString::fromLatin1(base) + (isPortrait(orientation)
                                                                  ? QStringLiteral("-Portrait")
                                                                  : QStringLiteral("-Landscape"))));
}

} // namespace

QVRDetailsViewController::QVRDetailsViewController(QObject* parent)
    : QVRBaseViewController(parent) {}

QVRDetailsViewController::~QVRDetailsViewController() = default;

void QVRDetailsViewController::viewDidLoad() {
    // buildViews has to run before the calls below it, because they use the slider, the chooser
    // and the season button without a null check.
    QVRBaseViewController::viewDidLoad();
    view()->setObjectName(QStringLiteral("detailsScreen"));
    buildViews();
    setOrientationSpecificProperties(interfaceOrientation());
    showSeasonChooser(false);
    setScreenName(QStringLiteral("Details Screen"));
    m_seasonButton->setTitle(QString());
    // Without a record to load, the busy overlay would never go.
    if (hasLoadableData())
        showSpinner();
    // Starts the requests only after showSpinner. An answer handled before that would find no
    // overlay to dismiss, and the overlay put up afterwards would stay.
    setDetailsScreen();
    ExclusiveTouch::setExclusiveTouch(m_playButton);
}

// Creates the views without positions; layoutViews places them from the size of the root view. The
// slider and the chooser share this controller as data source and delegate, so the methods that
// serve them first compare the collection view they are given.
void QVRDetailsViewController::buildViews() {
    QWidget* root = view();
    m_detailsView = new View(root);
    m_detailsView->setObjectName(QStringLiteral("detailsView"));
    m_imageView = new ImageView(m_detailsView);
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_detailsScrollView = new ScrollView(m_detailsView);
    m_detailsScrollView->setObjectName(QStringLiteral("detailsScrollView"));

    m_playButton = new Button(m_detailsView);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setAccessibleName(LocalizedString(QStringLiteral("play")));
    m_playButton->setImage(Images::imageNamed(QStringLiteral("btn_play")));
    m_playButton->setImage(Images::imageNamed(QStringLiteral("btn_play_pressed")),
                           ControlState::Highlighted);
    connect(m_playButton, &Button::tapped, this, &QVRDetailsViewController::playButtonTapped);

    m_contentSliderBackground = new View(root);
    m_contentSliderBackground->setObjectName(QStringLiteral("contentSliderBackground"));
    auto* sliderLayout = new QVRFlowLayout;
    sliderLayout->setItemSize(kSliderItemSize);
    sliderLayout->setMinimumLineSpacing(12);
    sliderLayout->setMinimumInteritemSpacing(12);
    sliderLayout->setSectionInset(QMarginsF(16, 12, 16, 12));
    m_contentSlider = new CollectionView(sliderLayout, root);
    m_contentSlider->setObjectName(QStringLiteral("contentSlider"));
    // cellForItemAtIndexPath dequeues with the same identifier and cell type, so a change here has
    // to be made there as well.
    m_contentSlider->registerClass<QVRSliderItem>(QVRSliderItem::identifier());

    auto* chooserLayout = new QVRFlowLayout;
    chooserLayout->setItemSize(kChooserItemSize);
    m_seasonChooser = new CollectionView(chooserLayout, root);
    m_seasonChooser->setObjectName(QStringLiteral("seasonChooser"));
    QColor chooserColour = UIColorQVR::QVRBackgroundColor();
    chooserColour.setAlphaF(0.85);
    m_seasonChooser->setBackgroundColor(chooserColour);
    m_seasonChooser->registerClass<QVRSeasonChooserItem>(QVRSeasonChooserItem::identifier());

    for (CollectionView* collection : {m_contentSlider, m_seasonChooser}) {
        collection->setDelegate(this);
        collection->setDataSource(this);
    }

    // The season button is a pill of its own in the bar, titled with the season shown.
    const QPixmap pill = Images::imageNamed(QStringLiteral("btn_season.png"));
    auto* seasonPill = new Button;
    seasonPill->setObjectName(QStringLiteral("seasonButton"));
    seasonPill->setBackgroundImage(pill);
    // The size is in device independent units: an image 120 pixels wide with a pixel ratio of 2
    // gives a pill 60 wide.
    seasonPill->setFixedSize(pill.deviceIndependentSize().toSize());
    seasonPill->setTitleColor(Qt::white);
    seasonPill->setFont(UIFontQVR::systemFontOfSize(14));
    // Clear of the pill's chevron.
    seasonPill->setContentEdgeInsets(QMargins(0, 0, 14, 0));
    // As the bar's own buttons: reached by Tab, not focused by a click (the bar drops it on the
    // next push, and a dropped focus passes on to a tab as if Tab had been pressed).
    seasonPill->setFocusPolicy(Qt::TabFocus);
    connect(seasonPill, &Button::tapped, this, &QVRDetailsViewController::toggleSeasonChooser);
    // Kept beside the bar item because setUpSeasonChooserSeasonButton sets the title and the
    // enabled state on both.
    m_seasonPill = seasonPill;
    m_seasonButton = new BarButtonItem(seasonPill, this);
    setUpSeasonChooserSeasonButton(std::nullopt);
    // Installed last, since the first resize of the root leads through eventFilter to the views
    // created above.
    root->installEventFilter(this);
}

void QVRDetailsViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    QVRBackgroundPattern::setMainBackground(view(), interfaceOrientation());
    // The bar belongs to the navigation controller and is shared by its screens, so its look is
    // set again whenever this screen appears.
    styleNavigationBar();
    setOrientationSpecificProperties(interfaceOrientation());
    showSeasonChooser(false);
}

// The bar wears the screen's own background, opaque, with a white title. Also after a turn: a
// pattern drawn for the other orientation would tile with a seam across the turned bar.
void QVRDetailsViewController::styleNavigationBar() {
    NavigationController* navigation = navigationController();
    // A screen below the top one must leave the shared bar alone. The pattern is drawn at the size
    // of the view, so there is nothing to draw while that size is empty; the resize handling in
    // eventFilter calls again once it changes.
    if (!navigation || navigation->topViewController() != this || view()->size().isEmpty())
        return;
    NavigationBar* bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setBarTintPattern(Images::imageNamed(
        QVRBackgroundPattern::mainImageNameForOrientation(interfaceOrientation()),
        QSizeF(view()->size())));
    bar->setBackgroundImage(QPixmap());
    bar->setTitleTextAttributes({QColor(Qt::white), std::nullopt});
}

// Takes the orientation as a parameter because willRotateToInterfaceOrientation passes the coming
// one. Portrait scrolls both collections sideways, landscape up and down. In landscape a season
// cell is as wide as the slider, so the seasons stand one below the other; its height stays 54.
void QVRDetailsViewController::setOrientationSpecificProperties(InterfaceOrientation orientation) {
    const auto direction = isPortrait(orientation)
                               ? CollectionViewFlowLayout::ScrollDirection::Horizontal
                               : CollectionViewFlowLayout::ScrollDirection::Vertical;
    m_contentSlider->collectionViewLayout()->setScrollDirection(direction);
    m_seasonChooser->collectionViewLayout()->setScrollDirection(direction);
    m_seasonChooser->collectionViewLayout()->setItemSize(
        isPortrait(orientation) ? kChooserItemSize
                                : QSizeF(sliderWidth, kChooserItemSize.height()));
    setPattern(m_contentSliderBackground, "bg_details_carousel", orientation);
}

void QVRDetailsViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                                double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    setOrientationSpecificProperties(orientation);
    // Geometry is not set here. It is left to layoutViews, which runs from updateViewConstraints
    // and from the resize handling in eventFilter.
    setNeedsUpdateConstraints();
    QVRBackgroundPattern::setMainBackground(view(), orientation);
}

void QVRDetailsViewController::updateViewConstraints() {
    QVRBaseViewController::updateViewConstraints();
    layoutViews();
}

bool QVRDetailsViewController::eventFilter(QObject* watched, QEvent* event) {
    // The views are placed by hand, so without this they would keep their old positions when the
    // root changes size. The event is not swallowed here: the base class still gets it and decides
    // the result.
    if (watched == view() && event->type() == QEvent::Resize) {
        setOrientationSpecificProperties(interfaceOrientation());
        layoutViews();
        styleNavigationBar();
    }
    return QVRBaseViewController::eventFilter(watched, event);
}

// Portrait: details above, the slider a strip along the bottom; landscape: the slider a column on
// the right. The chooser lies over the slider when shown.
void QVRDetailsViewController::layoutViews() {
    // There is nothing to place until buildViews has created the views.
    if (!m_detailsView)
        return;
    const QRect bounds = view()->rect();
    QRect details = bounds;
    QRect slider = bounds;
    if (isPortrait(interfaceOrientation())) {
        // QRect's bottom is the last row inside it, hence the + 1 for the slider. If the view were
        // 1000 high and sliderHeight 200, the details would take rows 0 to 791 and the slider rows
        // 800 to 999, which leaves a gap of 8 rows.
        details.setBottom(bounds.bottom() - sliderHeight - 8);
        slider.setTop(bounds.bottom() - sliderHeight + 1);
    } else {
        // Here the two areas meet without a gap: the last column of the details is the one just
        // before the slider's first.
        details.setRight(bounds.right() - sliderWidth);
        slider.setLeft(bounds.right() - sliderWidth + 1);
    }
    m_detailsView->setGeometry(details);
    m_contentSliderBackground->setGeometry(slider);
    m_contentSlider->setGeometry(slider);
    // Shown, the chooser ends at the slider's bottom: one row of seasons in portrait, a column
    // of them the slider's height in landscape.
    QRect chooser = slider;
    // With the slider ending at row 999 the top becomes 999 - 54 + 1 = 946, and rows 946 to 999
    // are exactly one cell high.
    if (isPortrait(interfaceOrientation()))
        chooser.setTop(slider.bottom() - int(kChooserItemSize.height()) + 1);
    m_seasonChooser->setGeometry(chooser);
    m_seasonChooser->setVisible(m_chooserShown);
    m_seasonChooser->raise();

    const int w = details.width();
    // A 16:9 picture, but at most 11/20 of the height so that the text keeps some room. An area
    // 768 by 900 gives min(432, 495) = 432; one of 1024 by 700 gives min(576, 385) = 385.
    const int pictureHeight = std::min(w * 9 / 16, details.height() * 11 / 20);
    m_imageView->setGeometry(0, 0, w, pictureHeight);
    m_playButton->setGeometry((w - kPlaySize) / 2, (pictureHeight - kPlaySize) / 2, kPlaySize,
                              kPlaySize);
    m_detailsScrollView->setGeometry(0, pictureHeight, w, details.height() - pictureHeight);
    if (m_details) {
        // The width comes first, because the height of the text depends on where it wraps.
        // sizeToFit then measures the panel, and its height becomes the scrollable height. The
        // content width of 1 leaves nothing to scroll sideways.
        m_details->resize(w, m_details->height());
        m_details->sizeToFit();
        m_detailsScrollView->setContentSize(QSizeF(1.0, m_details->height()));
    }
}

void QVRDetailsViewController::showSpinner() {
    // The stored overlay also marks that one is up: dismissOverlay returns at once without it.
    // Each overlay therefore has to be stored here to be taken down later.
    m_refreshOverlayView = QVRRefreshOverlayView::presentFrom(this);
}

void QVRDetailsViewController::dismissOverlay() {
    // Also an overlay still waiting to be shown (the data came while this screen was still
    // sliding in): the dismissal follows it in order. Only the overlay: never the login form.
    if (!m_refreshOverlayView)
        return;
    // Cleared before the dismissal, so that a further call returns early and can't dismiss
    // something presented afterwards.
    m_refreshOverlayView = nullptr;
    dismissViewController(false);
}

void QVRDetailsViewController::setDetailsScreen() {
    if (m_details)
        m_details->deleteLater();
    setUpSeasonChooserSeasonButton(std::nullopt);
    // The runtime type of m_data decides which loader runs. A record of another type, or one
    // without an ID, starts no request and leaves the screen without a panel.
    const auto series = std::dynamic_pointer_cast<QVRSeries>(m_data);
    const auto episode = std::dynamic_pointer_cast<QVREpisode>(m_data);
    if (series && series->seriesID()) {
        loadSeries(*series->seriesID());
        return;
    }
    if (episode && episode->episodeID()) {
        loadEpisode(*episode->episodeID());
        return;
    }
}

// Has to accept exactly the records that setDetailsScreen loads. If it accepted more, the overlay
// would wait for an answer that never comes; if it accepted fewer, a load would run without an
// overlay.
bool QVRDetailsViewController::hasLoadableData() const {
    const auto series = std::dynamic_pointer_cast<QVRSeries>(m_data);
    const auto episode = std::dynamic_pointer_cast<QVREpisode>(m_data);
    return (series && series->seriesID()) || (episode && episode->episodeID());
}

// Qt hides a widget when its parent changes, so show has to follow setParent. The content view
// owns the panel from then on, and once m_details points to it, layoutViews keeps it at the width
// of the details area.
void QVRDetailsViewController::placePanel(QVRDetailsPanel* panel) {
    panel->setParent(m_detailsScrollView->contentView());
    panel->resize(m_detailsScrollView->width(), panel->height());
    panel->show();
    m_details = panel;
}

void QVRDetailsViewController::loadSeries(qint64 seriesID) {
    const QPointer<QVRDetailsViewController> self = this;
    // Shared by the series request and the seasons request nested in it, so a failure at either
    // step ends in loadFailed.
    auto failed = [self](const Error& error) {
        if (self)
            self->loadFailed(error);
    };
    QVRSeries::seriesWithID(
        seriesID,
        [self, failed](const std::shared_ptr<QVRSeries>& series) {
            if (!self)
                return;
            // An answer without a usable series has to end in loadFailed, which also takes the
            // overlay down. A plain return would leave it covering the screen.
            if (!series || !series->seriesID()) {
                self->setTitle(QString());
                self->loadFailed(Error(QStringLiteral("NSURLErrorDomain"), kNotConnected));
                return;
            }
            // cellForItemAtIndexPath looks the series up here for the title, the channel and the
            // last of its pictures.
            self->m_seriesDict.insert(*series->seriesID(), series);
            // A series has nothing to play by itself: openPlayer acts only on an episode.
            self->m_playButton->hide();
            self->setTitle(LocalizedString(QStringLiteral("program")));
            auto* panel = new QVRSeriesDetails;
            panel->setObjectName(QStringLiteral("seriesDetails"));
            self->placePanel(panel);
            panel->titleLabel()->setText(series->seriesTitle());
            panel->setDescription(series->seriesDescription());
            // setDescription has already sized the panel, but the scroll view learns the content
            // height only in layoutViews.
            self->layoutViews();
            self->m_imageView->setImageWithURL(
                NSURLQVR::fallbackImageUrlWithString(series->seriesImageURL(), QVRImageTypeBig),
                Images::imageNamed(QStringLiteral("no_image_big")));
            // Guarded separately from the screen, because setDetailsScreen can delete this panel
            // while the seasons are still loading. seasonsArrived then gets null and skips the
            // label.
            const QPointer<QVRSeriesDetails> guarded = panel;
            // No season is preferred for a series, so seasonsArrived takes the one with the
            // highest number.
            QVRSeason::seasonsForSeriesWithID(
                series->seriesID(),
                [self, guarded](const SeasonList& seasons) {
                    if (self)
                        self->seasonsArrived(seasons, std::nullopt, guarded);
                },
                failed);
        },
        failed);
}

void QVRDetailsViewController::loadEpisode(qint64 episodeID) {
    const QPointer<QVRDetailsViewController> self = this;
    auto failed = [self](const Error& error) {
        if (self)
            self->loadFailed(error);
    };
    QVREpisode::episodeWithID(
        episodeID,
        [self, failed](const std::shared_ptr<QVREpisode>& episode) {
            if (!self)
                return;
            if (!episode) {
                self->loadFailed(Error(QStringLiteral("NSURLErrorDomain"), kNotConnected));
                return;
            }
            // The loaded episode replaces the record this screen was given. prepareForSegue later
            // hands it to the player manager.
            self->m_data = episode;
            auto* panel = new QVREpisodeDetails;
            panel->setObjectName(QStringLiteral("episodeDetails"));
            self->placePanel(panel);
            // The episode's name stands in until seriesOfEpisodeArrived puts the series title here
            // and in the panel. It is set before that request starts, so it can't overwrite the
            // series title. It stays if there is no series or its request fails.
            self->setTitle(episode->episodeName());
            panel->titleLabel()->setText(episode->episodeName());
            if (episode->seriesID()) {
                // This request runs beside the one for the seasons and only adds the title,
                // picture and channel. Its failure is dropped without a message and doesn't stop
                // the seasons from loading.
                QVRSeries::seriesWithID(
                    episode->seriesID(),
                    [self, episode](const std::shared_ptr<QVRSeries>& series) {
                        if (self && series)
                            self->seriesOfEpisodeArrived(*episode, series);
                    },
                    [](const Error&) {});
            }
            self->fillEpisodePanel(*panel, *episode);
            self->layoutViews();
            // Seasons are requested by series, so without a series ID the chain ends here as a
            // failure, although the panel is already filled.
            if (!episode->seriesID()) {
                self->loadFailed(Error(QStringLiteral("NSURLErrorDomain"), kNotConnected));
                return;
            }
            // The season picked on the previous details screen, if there was one; prepareForSegue
            // passes it on. It lets the slider open on that season instead of the highest one.
            const std::optional<qint64> preferred = self->m_selectedSeasonID;
            QVRSeason::seasonsForSeriesWithID(
                episode->seriesID(),
                [self, preferred](const SeasonList& seasons) {
                    if (self)
                        self->seasonsArrived(seasons, preferred, nullptr);
                },
                failed);
        },
        failed);
}

void QVRDetailsViewController::fillEpisodePanel(QVREpisodeDetails& panel,
                                                const QVREpisode& episode) {
    panel.seasonDeatailsLabel()->setText(seasonTitle(episode.seasonNumber()) +
                                         QVRSliderItem::episodeText(episode));
    const QColor dates = UIColorQVR::colorFromHexString(QStringLiteral("84858A"));
    // An invalid time leaves the label empty, which the check below uses to decide whether the
    // container is needed at all.
    auto fillDate = [&dates](Label* label, const QDateTime& time, const char* key) {
        label->setTextColor(dates);
        label->setText(time.isValid() ? formatString(LocalizedString(QString::fromLatin1(key)),
                                                     {dateText(time), timeText(time)})
                                      : QString());
    };
    fillDate(panel.publishedDetailslabel(), episode.publishStart(), "published %@ at %@");
    fillDate(panel.availableDetailsLabel(), episode.publishStop(), "available_to %@ at %@");
    panel.EPGContainerView()->setHidden(panel.publishedDetailslabel()->text().isEmpty() &&
                                        panel.availableDetailsLabel()->text().isEmpty());
    // Comes last because setDescription also lays out the panel and fits its height, which should
    // take in the texts and the hidden state set above.
    panel.setDescription(episode.episodeDescription());
}

void QVRDetailsViewController::seriesOfEpisodeArrived(const QVREpisode& episode,
                                                      const std::shared_ptr<QVRSeries>& series) {
    if (series->seriesID())
        m_seriesDict.insert(*series->seriesID(), series);
    // A series without a title is still cached, but the method ends here and the episode's name
    // stays as the title.
    if (series->seriesTitle().isEmpty())
        return;
    setTitle(series->seriesTitle());
    if (m_details)
        m_details->titleLabel()->setText(series->seriesTitle());
    QVRImageChain::load(
        m_imageView,
        {NSURLQVR::fallbackImageUrlWithString(episode.episodeImagePromoURL(), QVRImageTypeBig),
         NSURLQVR::fallbackImageUrlWithString(series->seriesImageURL(), QVRImageTypeBig)},
        Images::imageNamed(QStringLiteral("no_image_big")));
    const QPointer<QVRDetailsViewController> self = this;
    const QString channelID = series->channelID();
    QVRChannel::allChannelsOnSuccess(
        [self, channelID](const QList<std::shared_ptr<QVRChannel>>& channels) {
            if (!self)
                return;
            for (const auto& channel : channels) {
                if (channel && !channel->channelID().isEmpty())
                    self->m_channelsDict.insert(channel->channelID(), channel);
            }
            // The panel is looked up when the channels arrive, not when they are requested, since
            // it can change in between. The cast gives null for a missing panel and for a series
            // panel, and the channel details are then skipped.
            auto* panel = qobject_cast<QVREpisodeDetails*>(self->m_details.data());
            if (!panel)
                return;
            panel->channelDetailsLabel()->setText(channelID);
            // value() gives a null pointer for an unknown channel. The ID set above still shows,
            // and the logo view is left as it was.
            if (const auto channel = self->m_channelsDict.value(channelID))
                panel->channelLogoImageView()->setImageWithURL(QUrl(channel->channelLogoURL()));
        },
        [](const Error&) {});
}

void QVRDetailsViewController::seasonsArrived(const SeasonList& seasons,
                                              std::optional<qint64> preferred,
                                              QVRSeriesDetails* seriesPanel) {
    clearStatus();
    m_seasons = sortedSeasons(seasons);
    for (const auto& season : m_seasons) {
        if (season && season->seasonID())
            m_seasonsDict.insert(*season->seasonID(), season);
    }
    m_seasonChooser->reloadData();
    // m_seasons is sorted from the highest number down, so row 0 is the default. value() gives
    // null for an empty list, where at() would be out of range.
    std::shared_ptr<QVRSeason> chosen = m_seasons.value(0);
    if (preferred) {
        for (const auto& season : seasons) {
            // A season without an ID never equals preferred, which is known to be set here. If no
            // season matches, the default from row 0 remains: with seasons 3, 2 and 1 and a
            // preferred ID that none of them has, season 3 is shown.
            if (season && season->seasonID() == preferred) {
                chosen = season;
                break;
            }
        }
    }
    if (seriesPanel)
        seriesPanel->seasonDetailsLabel()->setText(chosen ? seasonTitle(chosen->seasonNumber())
                                                          : QString());
    if (chosen && chosen->seasonID()) {
        const QPointer<QVRDetailsViewController> self = this;
        QVREpisode::episodesForSeasonWithID(
            chosen->seasonID(),
            [self, chosen](const EpisodeList& episodes) {
                if (self)
                    self->episodesArrived(chosen, episodes);
            },
            [self](const Error& error) {
                if (self)
                    self->loadFailed(error);
            });
        return;
    }
    // Reached with an empty list, a null season or a season without an ID. There are no episodes
    // to request then, and loadFailed has to take the overlay down.
    loadFailed(Error(QStringLiteral("NSURLErrorDomain"), kNotConnected));
}

// The season must not be null and must have an ID, since both are used unchecked; seasonsArrived
// tests this before it requests the episodes. The sorted list also goes into m_episodesDict, so
// pickSeason can show this season again without a request.
void QVRDetailsViewController::episodesArrived(const std::shared_ptr<QVRSeason>& season,
                                               const EpisodeList& episodes) {
    clearStatus();
    const EpisodeList sorted = sortedEpisodes(episodes);
    m_episodesDict.insert(*season->seasonID(), sorted);
    m_episodes = sorted;
    m_contentSlider->reloadData();
    dismissOverlay();
    setUpSeasonChooserSeasonButton(season->seasonNumber());
    // indexOf compares pointers, not season numbers. It finds the row because the season is one of
    // the objects in m_seasons: sorting reorders the pointers and doesn't copy the records.
    const qsizetype row = m_seasons.indexOf(season);
    if (row >= 0)
        m_seasonChooser->selectItemAtIndexPath(IndexPath::indexPathForRow(int(row), 0), false,
                                               CollectionView::ScrollPosition::None);
}

// The status rule shows every other subview again; the chooser keeps its own state.
void QVRDetailsViewController::clearStatus() {
    didDataLoadingFailWithError(Error());
    showSeasonChooser(m_chooserShown);
}

// Ends the chain of loads that starts in setDetailsScreen. A failed request in pickSeason doesn't
// come here, so the season button and the episodes on screen stay usable.
void QVRDetailsViewController::loadFailed(const Error& error) {
    didDataLoadingFailWithError(error);
    setUpSeasonChooserSeasonButton(std::nullopt);
    dismissOverlay();
}

// Without a season the button is off, untitled and out of the bar: an empty pill says nothing.
void QVRDetailsViewController::setUpSeasonChooserSeasonButton(std::optional<qint64> seasonNumber) {
    const QString title = seasonNumber ? seasonTitle(seasonNumber) : QString();
    m_seasonButton->setEnabled(seasonNumber.has_value());
    m_seasonButton->setTitle(title);
    m_seasonPill->setTitle(title);
    m_seasonPill->setEnabled(seasonNumber.has_value());
    navigationItem()->setRightBarButtonItems(seasonNumber ? QList<BarButtonItem*>{m_seasonButton}
                                                          : QList<BarButtonItem*>{});
}

void QVRDetailsViewController::toggleSeasonChooser() {
    showSeasonChooser(!m_chooserShown);
}

void QVRDetailsViewController::showSeasonChooser(bool show) {
    // The wish is stored apart from the widget's visibility, so that layoutViews and clearStatus
    // can restore it after a resize or a status change.
    m_chooserShown = show;
    m_seasonChooser->setVisible(show);
    if (show)
        m_seasonChooser->raise();
}

QVRDetailsViewController::SeasonList QVRDetailsViewController::sortedSeasons(SeasonList seasons) {
    return sortedDescending(std::move(seasons),
                            [](const QVRSeason& season) { return season.seasonNumber(); });
}

QVRDetailsViewController::EpisodeList
QVRDetailsViewController::sortedEpisodes(EpisodeList episodes) {
    return sortedDescending(std::move(episodes),
                            [](const QVREpisode& episode) { return episode.episodeNumber(); });
}

QString QVRDetailsViewController::dateText(const QDateTime& time) {
    // Shown in the viewer's time zone, so a time late in the evening in UTC can fall on the next
    // day. Qt reads MM as the month and mm as the minutes, so the case of the letters matters.
    return QLocale().toString(time.toLocalTime(), QStringLiteral("dd.MM.yy"));
}

QString QVRDetailsViewController::timeText(const QDateTime& time) {
    // HH counts from 00 to 23: a quarter past eight in the evening reads 20:15.
    return QLocale().toString(time.toLocalTime(), QStringLiteral("HH:mm"));
}

int QVRDetailsViewController::numberOfItemsInSection(CollectionView& collectionView, int) {
    // m_episodes is unset until the first episodes arrive. That and an empty list both give a
    // slider without cells.
    if (&collectionView == m_contentSlider)
        return m_episodes ? int(m_episodes->size()) : 0;
    if (&collectionView == m_seasonChooser)
        return int(m_seasons.size());
    return 0;
}

CollectionViewCell* QVRDetailsViewController::cellForItemAtIndexPath(CollectionView& collectionView,
                                                                     const IndexPath& indexPath) {
    if (&collectionView == m_seasonChooser) {
        auto* cell = collectionView.dequeueReusableCell<QVRSeasonChooserItem>(
            QVRSeasonChooserItem::identifier(), indexPath);
        // value() gives null for a row outside the list, and the cell is then returned as it was
        // dequeued, without a title.
        const auto season = m_seasons.value(indexPath.row);
        if (!cell || !season)
            return cell;
        cell->seasonLabel()->setTextColor(
            UIColorQVR::colorFromHexString(QStringLiteral("#CCCCCC")));
        QFont font = cell->seasonLabel()->font();
        font.setPixelSize(16);
        cell->seasonLabel()->setFont(font);
        cell->seasonLabel()->setText(seasonTitle(season->seasonNumber()));
        cell->setAccessibleName(cell->seasonLabel()->text());
        return cell;
    }
    auto* cell =
        collectionView.dequeueReusableCell<QVRSliderItem>(QVRSliderItem::identifier(), indexPath);
    // Covers a row that the current list no longer has as well as a null record in it. The checks
    // run in this order so that at() is reached only with a valid index.
    if (!cell || !m_episodes || indexPath.row >= m_episodes->size() ||
        !m_episodes->at(indexPath.row))
        return cell;
    const QVREpisode& episode = *m_episodes->at(indexPath.row);
    // Either lookup can come up empty: the ID may be absent, or the series may not have arrived
    // yet, as loadEpisode requests it separately. The texts and pictures below therefore accept a
    // null season or series.
    const auto season = episode.seasonID() ? m_seasonsDict.value(*episode.seasonID())
                                           : std::shared_ptr<QVRSeason>();
    const auto series =
        episode.seriesID() ? m_seriesDict.value(*episode.seriesID()) : std::shared_ptr<QVRSeries>();
    const QString title = QVRSliderItem::titleText(episode, series.get());
    const QString subtitle =
        QVRSliderItem::subtitleText(episode, series ? series->channelID() : QString());
    cell->titleLabel()->setText(title);
    cell->subtitleLabel()->setText(subtitle);
    // The line break in the subtitle becomes a space, so the name is read as one line: "Pilot"
    // with a subtitle of "A" over "B" gives "Pilot, A B". replace changes its string in place,
    // hence the copy.
    cell->setAccessibleName(title + QStringLiteral(", ") + QString(subtitle).replace('\n', ' '));
    // The pictures go from the specific to the general: episode, season, series. A missing record
    // contributes an empty string, so the order of the others doesn't change.
    QVRImageChain::load(
        cell->imageView(),
        {NSURLQVR::fallbackImageUrlWithString(episode.episodeImagePromoURL(), QVRImageTypeSmall),
         NSURLQVR::fallbackImageUrlWithString(season ? season->seasonImageURL() : QString(),
                                              QVRImageTypeSmall),
         NSURLQVR::fallbackImageUrlWithString(series ? series->seriesImageURL() : QString(),
                                              QVRImageTypeSmall)},
        Images::imageNamed(QStringLiteral("no_image_small")));
    // The cell may be a reused one that was still marked as pressed.
    cell->setItemSelected(false);
    return cell;
}

void QVRDetailsViewController::didHighlightItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {
    if (&collectionView != m_contentSlider)
        return;
    // The mark lasts from here until didUnhighlightItemAtIndexPath clears it. Cells of the chooser
    // don't get one.
    QVRSliderItem::setItemSelectedAt(collectionView, indexPath, true);
}

void QVRDetailsViewController::didUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {
    if (&collectionView != m_contentSlider)
        return;
    QVRSliderItem::setItemSelectedAt(collectionView, indexPath, false);
}

void QVRDetailsViewController::didSelectItemAtIndexPath(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {
    if (&collectionView == m_seasonChooser) {
        pickSeason(indexPath.row);
        return;
    }
    if (&collectionView == m_contentSlider) {
        // The cell travels as the sender of the segue, and prepareForSegue works out the episode
        // from it. Without a cell there is nothing to send, so no segue starts.
        if (CollectionViewCell* cell = collectionView.cellForItemAtIndexPath(indexPath))
            performSegue(QStringLiteral("ShowDetails"), cell);
    }
}

void QVRDetailsViewController::pickSeason(int row) {
    const auto season = m_seasons.value(row);
    if (!season || !season->seasonID())
        return;
    const qint64 seasonID = *season->seasonID();
    // Set before the request, because its callback compares the answer with this value. It is also
    // what prepareForSegue hands to the next details screen.
    m_selectedSeasonID = seasonID;
    if (m_episodesDict.contains(seasonID)) {
        showEpisodes(m_episodesDict.value(seasonID));
    } else {
        const QPointer<QVRDetailsViewController> self = this;
        QVREpisode::episodesForSeasonWithID(
            seasonID,
            [self, seasonID](const EpisodeList& episodes) {
                if (!self)
                    return;
                const EpisodeList sorted = sortedEpisodes(episodes);
                self->m_episodesDict.insert(seasonID, sorted);
                // An answer for a season picked before another one only fills the cache.
                if (self->m_selectedSeasonID == seasonID)
                    self->showEpisodes(sorted);
            },
            [](const Error& error) {
                // The failure is only reported. Nothing goes into m_episodesDict, so picking the
                // season again starts a new request.
                QVRErrorHandler::sharedInstance()->handleError(error, QVRErrorTypeContentLoading,
                                                               {}, [] {});
            });
    }
    // Neither step waits for the request: the chooser closes and the button names the picked
    // season at once, while the episodes follow when they arrive.
    showSeasonChooser(false);
    setUpSeasonChooserSeasonButton(season->seasonNumber());
}

void QVRDetailsViewController::showEpisodes(const EpisodeList& episodes) {
    m_episodes = episodes;
    m_contentSlider->reloadData();
    // A new list starts at its beginning. The old offset could lie beyond the end of a shorter
    // season.
    m_contentSlider->setContentOffset(QPointF(0, 0), false);
}

void QVRDetailsViewController::prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) {
    QVRBaseViewController::prepareForSegue(segue, sender);
    if (segue.identifier() == QStringLiteral("VideoPlayer")) {
        // The player manager needs its resource before play is called below.
        QVRPlayerManager::sharedManager()->setResource(m_data);
        // Before the player's view loads.
        if (auto* player =
                qobject_cast<QVRPlayerViewController*>(segue.destinationViewController()))
            player->play();
        return;
    }
    if (segue.identifier() != QStringLiteral("ShowDetails"))
        return;
    auto* cell = sender.objectAs<QVRSliderItem>();
    auto* destination = qobject_cast<QVRDetailsViewController*>(segue.destinationViewController());
    if (!cell || !destination || !m_episodes)
        return;
    const std::optional<IndexPath> path = m_contentSlider->indexPathForCell(cell);
    // The cell may have left the slider, or the list may have become shorter, since the tap. The
    // segue then goes on without a record for its destination.
    if (!path || path->row >= m_episodes->size())
        return;
    // The destination is a screen of this same class, whose viewDidLoad reads the record to start
    // loading, so both values have to be there before its view loads. If no season was picked, it
    // gets none and opens on the highest one.
    destination->setSelectedSeasonID(m_selectedSeasonID);
    destination->setData(m_episodes->at(path->row));
}

void QVRDetailsViewController::playButtonTapped() {
    if (!QVRLoginManager::sharedInstance()->isUserLoggedIn()) {
        showLoginView();
        return;
    }
    // Off from the tap on, so repeated taps start one check.
    if (m_checkingSubscription)
        return;
    m_checkingSubscription = true;
    m_playButton->setEnabled(false);
    showSpinner();
    const QPointer<QVRDetailsViewController> self = this;
    QVRLoginManager::sharedInstance()->requestSubscriptionTypeOnSuccess(
        [self] {
            if (!self)
                return;
            self->m_checkingSubscription = false;
            // The overlay goes before the player opens, so that the dismissal is meant for the
            // overlay and not for what openPlayer puts on screen.
            self->dismissOverlay();
            self->openPlayer();
            self->m_playButton->setEnabled(true);
        },
        [self](const Error& error) {
            if (!self)
                return;
            self->m_checkingSubscription = false;
            self->dismissOverlay();
            QVRErrorHandler::sharedInstance()->handleError(
                error, QVRErrorTypeSubscription, {}, [self] {
                    // The button comes back only when the error handler calls back, so until then
                    // it can't start another check. The flag is already cleared above, which lets
                    // the next tap through.
                    if (self)
                        self->m_playButton->setEnabled(true);
                });
        });
}

void QVRDetailsViewController::showLoginView() {
    const QPointer<QVRDetailsViewController> self = this;
    // The login view's callback goes straight on to the check, so the user doesn't have to tap
    // play a second time.
    QVRLoginView::presentFrom(this, [self] {
        if (self)
            self->checkSubscriptionAndPlay();
    });
}

// The same check as in playButtonTapped, but without the overlay and without disabling the button.
// There is therefore nothing to restore on failure, and the error handler gets an empty callback.
void QVRDetailsViewController::checkSubscriptionAndPlay() {
    const QPointer<QVRDetailsViewController> self = this;
    QVRLoginManager::sharedInstance()->requestSubscriptionTypeOnSuccess(
        [self] {
            if (self)
                self->openPlayer();
        },
        [](const Error& error) {
            QVRErrorHandler::sharedInstance()->handleError(error, QVRErrorTypeSubscription, {},
                                                           [] {});
        });
}

void QVRDetailsViewController::openPlayer() {
    // For a series or a missing record the cast gives null and nothing opens. The segue leads to
    // prepareForSegue, which gives m_data to the player manager.
    if (std::dynamic_pointer_cast<QVREpisode>(m_data))
        performSegue(QStringLiteral("VideoPlayer"), this);
}
