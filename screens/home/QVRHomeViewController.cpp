/*
 * Drives a screen with a carousel of series above a horizontal slider of episodes, which a two-way
 * switch fills from either the most watched or the latest list. Once the views exist, a segue
 * shows the terms or the splash screen, and the splash screen's finished callback starts the load.
 * The load is a batch of requests counted in m_counter: success and failure alike end in
 * processFinish, and the call that brings the count to zero closes the splash or refresh overlay
 * and either reports the stored error or refills the views. Episode lists add series lookups to
 * the running batch, so the count can grow while it is being worked off. A chosen item travels as
 * the sender of the details segue, and prepareForSegue turns that view back into its series or
 * episode.
 */
#include "screens/home/QVRHomeViewController.h"

#include "core/config/QVRSettingsManager.h"
#include "core/ui/NSURLQVR.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageIndicator.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarAppearance.h"
#include "platform/ui/TabBarController.h"
#include "screens/details/QVRDetailsViewController.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRButton.h"
#include "screens/views/QVRCarouselItemView.h"
#include "screens/views/QVRFlowLayout.h"
#include "screens/views/QVRImageChain.h"
#include "screens/views/QVRRefreshOverlayView.h"
#include "screens/views/QVRSegmentedControl.h"
#include "screens/views/QVRSliderItem.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace {

// Tested for presence, not for its value: whatever is stored under this key sends viewDidLoad
// straight to the splash screen.
const QString kAcceptedTermsKey = QStringLiteral("user_accepted_termsconditions");
constexpr int kCarouselHeight = 433;
constexpr int kSwitcherWidth = 320;
constexpr int kSwitcherHeight = 34;
// The full cell size. layoutViews shrinks it in the same 240:205 ratio when the view is too low
// for it.
constexpr QSize kSliderItemSize{240, 205};
constexpr int kSliderInset = 24;
constexpr int kRefreshSize = 44;

// A localization key for the title and the base name of the image; the selected look adds
// "_pressed" to that name.
struct TabLook {
    const char* titleKey;
    const char* image;
};

// Matched to the tab bar's controllers by position, so the order here must follow the order of the
// tabs.
constexpr TabLook kTabs[] = {
    {"home", "ic_tabbar_home"},
    {"a_z", "ic_tabbar_catalog"},
    {"live", "ic_tabbar_live"},
    {"settings", "ic_tabbar_settings"},
};

// Gives null for a null view as well as for one of another type, so callers can pass on what the
// carousel returns and test once.
QVRCarouselItemView* carouselItem(QWidget* view) {
    return qobject_cast<QVRCarouselItemView*>(view);
}

} // namespace

QVRHomeViewController::QVRHomeViewController(QObject* parent)
    : QVRBaseViewController(parent) {}

QVRHomeViewController::~QVRHomeViewController() = default;

// buildViews must come before setup, which already uses the page control and the switcher. The
// segue comes last, because the load it leads to writes into these views.
void QVRHomeViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setScreenName(QStringLiteral("Home Screen"));
    view()->setObjectName(QStringLiteral("homeView"));
    QVRBackgroundPattern::setMainBackground(view(), interfaceOrientation());
    setTitle(LocalizedString(QStringLiteral("home")));
    buildViews();
    setup();
    // With terms still to accept, the splash screen follows later: the callback set in
    // prepareForSegue performs ShowSplash.
    performSegue(UserDefaults::standardUserDefaults().objectForKey(kAcceptedTermsKey).isValid()
                     ? QStringLiteral("ShowSplash")
                     : QStringLiteral("ShowTermsConditions"),
                 this);
}

// Creates the views and connects them without placing them; positions come from layoutViews,
// requested by the setNeedsUpdateConstraints at the end.
void QVRHomeViewController::buildViews() {
    QWidget* root = view();
    m_carousel = new CarouselView(root);
    m_carousel->setObjectName(QStringLiteral("carousel"));
    m_carousel->setAccessibleName(LocalizedString(QStringLiteral("home")));
    m_carousel->setType(CarouselType::Linear);
    m_carousel->setScrollSpeed(1.0);
    m_carousel->setDecelerationRate(0.85);
    m_carousel->setBackgroundColor(Qt::black);
    // The series list is still empty at this point, so the carousel starts with zero items until
    // loadData's answer reloads it.
    m_carousel->setDelegate(this);
    m_carousel->setDataSource(this);

    m_pageControl = new PageIndicator(root);
    m_pageControl->setObjectName(QStringLiteral("pageControl"));

    m_switcher = new QVRSegmentedControl(root);
    m_switcher->setObjectName(QStringLiteral("switcher"));

    auto* layout = new QVRFlowLayout;
    layout->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::Horizontal);
    layout->setItemSize(kSliderItemSize);
    layout->setMinimumLineSpacing(16);
    layout->setSectionInset(QMarginsF(kSliderInset, 0, kSliderInset, 0));
    m_contentSlider = new CollectionView(layout, root);
    m_contentSlider->setObjectName(QStringLiteral("contentSlider"));
    m_contentSlider->setBackgroundColor(Qt::transparent);
    // cellForItemAtIndexPath dequeues under this same identifier, so the registration has to stand
    // before the slider asks for its first cell.
    m_contentSlider->registerClass<QVRSliderItem>(QVRSliderItem::identifier());
    m_contentSlider->setDelegate(this);
    m_contentSlider->setDataSource(this);

    // A screen button, so it stays while the status view hides the rest: the way out of a
    // failed load.
    m_refreshButton = new QVRButton(root);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setAccessibleName(LocalizedString(QStringLiteral("refresh")));
    m_refreshButton->setImage(Images::imageNamed(QStringLiteral("btn_refresh")));
    m_refreshButton->setImage(Images::imageNamed(QStringLiteral("btn_refresh_pressed")),
                              ControlState::Highlighted);
    connect(m_refreshButton, &Button::tapped, this, &QVRHomeViewController::refreshButtonTapped);

    // Lets eventFilter see the root view's resizes, which this controller would not receive as
    // events of its own.
    root->installEventFilter(this);
    setNeedsUpdateConstraints();
}

// Starts from empty lists. m_episodesArray, the list the slider shows, is left alone here and gets
// its content from setSwitcherDataAtIndex.
void QVRHomeViewController::setup() {
    setupTapBar();
    configureTabBarAppearance();
    setupPageControl();
    setupSegmentedControl();
    m_seriesArray.clear();
    m_mostSeenEpisodesArray.clear();
    m_mostRecentEpisodesArray.clear();
    m_seriesDict.clear();
}

void QVRHomeViewController::setupTapBar() {
    if (TabBarController* tabs = tabBarController())
        dressTabBarItems(tabs->viewControllers());
}

// Stops at the shorter of the two lists: with three controllers the fourth look goes unused, and
// with five the fifth controller keeps its item as it was.
void QVRHomeViewController::dressTabBarItems(const QList<ViewController*>& controllers) {
    for (int index = 0; index < std::min<int>(controllers.size(), std::size(kTabs)); ++index) {
        TabBarItem* item = controllers.at(index)->tabBarItem();
        const TabLook& look = kTabs[index];
        item->setTitle(LocalizedString(QString::fromLatin1(look.titleKey)));
        const QString name = QString::fromLatin1(look.image);
        item->setFinishedSelectedImage(Images::imageNamed(name + QStringLiteral("_pressed")),
                                       Images::imageNamed(name));
    }
}

// Works on the shared appearance object, not on one tab bar, so the look is not tied to this
// screen.
void QVRHomeViewController::configureTabBarAppearance() {
    TabBarAppearance& appearance = TabBarAppearance::shared();
    appearance.setBackgroundImage(Images::imageNamed(QStringLiteral("bg_tabbar")));
    // A new QPixmap has undefined content, so it is filled before use; one transparent pixel then
    // stands in for the selection indicator and makes it invisible.
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    appearance.setSelectionIndicatorImage(none);
    appearance.setTitleTextAttributes(
        {UIColorQVR::tabBarNormalTextColor(), UIFontQVR::tabBarFont()}, TabBarItem::State::Normal);
    // The selected state passes just a colour and leaves the font empty; the font is named for the
    // normal state alone.
    appearance.setTitleTextAttributes({UIColorQVR::tabBarSelectedTextColor(), std::nullopt},
                                      TabBarItem::State::Selected);
}

// Runs once from setup with zero pages and again after each successful batch, when the page count
// follows the loaded series. The dots' size feeds layoutViews, so processFinish asks for a new
// layout right afterwards.
void QVRHomeViewController::setupPageControl() {
    m_pageControl->setBackgroundColor(Qt::transparent);
    m_pageControl->setNumberOfPages(int(m_seriesArray.size()));
    m_pageControl->setOutlinesOtherDots(true);
    m_pageControl->setCurrentPageIndicatorColor(QColor::fromRgbF(0.9, 0.9, 0.9, 1.0));
    m_pageControl->setPageIndicatorColor(QColor::fromRgbF(0.7, 0.7, 0.7, 1.0));
    m_pageControl->setDotDiameter(10);
    m_pageControl->setDotSpacing(10);
    // The dots lie over the carousel's lower edge; letting mouse events through keeps that strip
    // usable for swiping and tapping the carousel.
    m_pageControl->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageControl->setFocusPolicy(Qt::NoFocus);
}

// Left is index 0, the most watched list, and right is index 1, the latest. These numbers must
// agree with setSwitcherDataAtIndex. The blocks hold a QPointer, so one that runs after the
// controller is gone does nothing.
void QVRHomeViewController::setupSegmentedControl() {
    m_switcher->setBackgroundColor(Qt::transparent);
    const QPointer<QVRHomeViewController> self = this;
    m_switcher->setupWithLeftSegmentTitle(
        LocalizedString(QStringLiteral("most_watched")),
        [self] {
            if (self)
                self->setSwitcherDataAtIndex(0);
        },
        LocalizedString(QStringLiteral("latest")),
        [self] {
            if (self)
                self->setSwitcherDataAtIndex(1);
        });
}

// Hides the navigation bar for this screen; viewWillDisappear brings it back, so the screen that
// follows has its bar.
void QVRHomeViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void QVRHomeViewController::viewWillDisappear(bool animated) {
    QVRBaseViewController::viewWillDisappear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// viewDidLoad sets the same name when the view loads; this sets it again on later returns to the
// screen.
void QVRHomeViewController::viewDidAppear(bool animated) {
    QVRBaseViewController::viewDidAppear(animated);
    setScreenName(QStringLiteral("Home Screen"));
}

// Hands the destination its callback or data before it is shown. A destination of an unexpected
// type is left as it is.
void QVRHomeViewController::prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) {
    QVRBaseViewController::prepareForSegue(segue, sender);
    ViewController* destination = segue.destinationViewController();
    const QString identifier = segue.identifier();
    if (identifier == QStringLiteral("ShowSplash")) {
        auto* splash = qobject_cast<QVRSplashScreenViewController*>(destination);
        if (!splash)
            return;
        // Kept so that dismissSplashAndOverlay can tell whether the splash screen is what is being
        // presented when the batch ends.
        m_splash = splash;
        const QPointer<QVRHomeViewController> self = this;
        splash->setLoadingFinishedBlock([self] {
            if (self)
                self->loadData();
        });
        return;
    }
    if (identifier == QStringLiteral("ShowTermsConditions")) {
        auto* terms = qobject_cast<QVRTermsConditionsViewController*>(destination);
        if (!terms)
            return;
        const QPointer<QVRHomeViewController> self = this;
        // Accepting the terms leads back through this method with the ShowSplash identifier, so
        // both ways into the screen start the load from the same splash callback.
        terms->showTermsConditionsScreen([self] {
            if (self)
                self->performSegue(QStringLiteral("ShowSplash"), self.data());
        });
        return;
    }
    if (identifier == QStringLiteral("ShowDetails")) {
        auto* details = qobject_cast<QVRDetailsViewController*>(destination);
        if (!details)
            return;
        // The type of the sender decides: a carousel item yields a series, a slider cell an
        // episode. If neither resolves, the details screen gets no data.
        if (auto series = seriesForSender(sender))
            details->setData(series);
        else if (auto episode = episodeForSender(sender))
            details->setData(episode);
    }
}

// Goes from the view to its carousel index and from there to m_seriesArray, so the list must be in
// the order the carousel shows. A sender of another type, or an index outside the list, gives
// null.
std::shared_ptr<QVRSeries> QVRHomeViewController::seriesForSender(const SegueSender& sender) const {
    auto* item = sender.objectAs<QVRCarouselItemView>();
    if (!item || !m_carousel)
        return nullptr;
    const int index = m_carousel->indexOfItemView(item);
    return index >= 0 && index < m_seriesArray.size() ? m_seriesArray.at(index) : nullptr;
}

std::shared_ptr<QVREpisode>
QVRHomeViewController::episodeForSender(const SegueSender& sender) const {
    auto* cell = sender.objectAs<QVRSliderItem>();
    if (!cell || !m_contentSlider || !m_episodesArray)
        return nullptr;
    // The row counts in m_episodesArray, the list on display, whichever of the two loaded lists it
    // was taken from.
    const std::optional<IndexPath> path = m_contentSlider->indexPathForCell(cell);
    if (!path || path->row < 0 || path->row >= m_episodesArray->size())
        return nullptr;
    return m_episodesArray->at(path->row);
}

// Starts a batch with three requests: the recent series and the two episode lists. Emptying
// m_seriesDict first makes the batch look up its series afresh, including those whose earlier
// lookup failed.
void QVRHomeViewController::loadData() {
    m_seriesDict.clear();
    const QPointer<QVRHomeViewController> self = this;
    ++m_counter;
    QVRSeries::mostRecentSeriesWithLimit(
        recentSeriesLimit,
        [self](const SeriesList& series) {
            if (!self)
                return;
            // The carousel shows the new series as soon as they arrive, while the slider keeps its
            // old episodes until the whole batch has ended.
            self->m_seriesArray = series;
            self->m_carousel->reloadData();
            self->setNeedsUpdateConstraints();
            self->processFinish();
        },
        [self](const Error& error) {
            if (self)
                self->storeFailure(error);
        });
    startEpisodeList(true);
    startEpisodeList(false);
}

// Loads one of the two episode lists, then the series its episodes belong to, as part of the same
// batch.
void QVRHomeViewController::startEpisodeList(bool mostSeen) {
    const QPointer<QVRHomeViewController> self = this;
    auto success = [self, mostSeen](const EpisodeList& episodes) {
        if (!self)
            return;
        (mostSeen ? self->m_mostSeenEpisodesArray : self->m_mostRecentEpisodesArray) = episodes;
        // The lookups must start before this list's own processFinish. If this list is the last
        // one open, m_counter is 1; two new series raise it to 3 and processFinish lowers it to 2,
        // so the batch stays open. The other order would reach 0 and fill the slider before the
        // series were known.
        for (const std::shared_ptr<QVREpisode>& episode : episodes) {
            if (episode)
                self->loadSeriesForEpisode(*episode);
        }
        self->processFinish();
    };
    auto failure = [self](const Error& error) {
        if (self)
            self->storeFailure(error);
    };
    ++m_counter;
    if (mostSeen)
        QVREpisode::mostSeenEpisodesWithLimit(episodesLimit, success, failure);
    else
        QVREpisode::mostRecentEpisodesWithLimit(episodesLimit, success, failure);
}

// Asks for a series at most once per batch, however many episodes share it across the two lists.
void QVRHomeViewController::loadSeriesForEpisode(const QVREpisode& episode) {
    // An episode without a series has nothing to look up; its cell shows it on its own.
    const std::optional<qint64> seriesID = episode.seriesID();
    if (!seriesID || m_seriesDict.contains(*seriesID))
        return;
    // The null entry marks the series as requested, since contains looks at the key and not the
    // value. Episodes with series 7, 7 and 9 thus cause two requests. If the lookup fails, the
    // null stays and the cell shows its episode without a series.
    m_seriesDict.insert(*seriesID, nullptr);
    const QPointer<QVRHomeViewController> self = this;
    const qint64 key = *seriesID;
    // Counted before it starts, so an answer that comes at once cannot end the batch early.
    ++m_counter;
    QVRSeries::seriesWithID(
        key,
        [self, key](const std::shared_ptr<QVRSeries>& series) {
            if (!self)
                return;
            if (series)
                self->m_seriesDict.insert(key, series);
            self->processFinish();
        },
        [self](const Error& error) {
            if (self)
                self->storeFailure(error);
        });
}

// Keeps the error until the batch ends instead of stopping it; a later failure replaces an earlier
// one. It has to be stored before processFinish, which reads it if this was the last request.
void QVRHomeViewController::storeFailure(const Error& error) {
    m_error = error;
    processFinish();
}

// Must be called exactly once for each increment of m_counter. All but the last call just count
// down: from 3, the first two calls return at 2 and 1, and the third goes on. A single failed
// request makes the whole batch count as failed, and then the slider keeps the episodes it had.
void QVRHomeViewController::processFinish() {
    if (m_counter > 0)
        --m_counter;
    if (m_counter > 0)
        return;
    if (m_error) {
        didDataLoadingFailWithError(m_error);
        dismissSplashAndOverlay();
    } else {
        didDataLoadingFailWithError(Error());
        dismissSplashAndOverlay();
        m_carousel->reloadData();
        setupPageControl();
        setNeedsUpdateConstraints();
        // A negative index means no segment has been chosen yet, so the first successful load
        // picks the right one, the latest episodes. Later loads keep the user's choice, but must
        // set the data again: m_episodesArray holds a copy of the list from before the load.
        if (m_switcher->selectedButtonIndex() < 0)
            m_switcher->pressRightButton();
        else
            setSwitcherDataAtIndex(m_switcher->selectedButtonIndex());
    }
    // Cleared after both outcomes, so an old failure does not count against the next batch.
    m_error = Error();
}

// Compares with what is presented now, so a different screen on top is not closed by the end of a
// load.
void QVRHomeViewController::dismissSplashAndOverlay() {
    if (m_splash && presentedViewController() == m_splash)
        dismissViewController(true);
    if (m_refreshOverlayView && presentedViewController() == m_refreshOverlayView)
        dismissViewController(false);
}

// Loads the settings first and starts the batch when they have arrived. m_counter rises in
// loadData, so while the settings are still on their way it is the presented overlay that turns a
// second tap away.
void QVRHomeViewController::refreshButtonTapped() {
    // One batch at a time: the overlay covers the screen until it ends.
    if (m_counter > 0 || presentedViewController())
        return;
    m_refreshOverlayView = QVRRefreshOverlayView::presentFrom(this);
    const QPointer<QVRHomeViewController> self = this;
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(
        [self] {
            if (self)
                self->loadData();
        },
        [self](const Error& error) {
            if (!self)
                return;
            // No request has been counted yet, so this failure is reported directly instead of
            // through processFinish.
            self->didDataLoadingFailWithError(error);
            self->dismissSplashAndOverlay();
        });
}

// Redraws both lists from the data already held, without a request.
void QVRHomeViewController::reloadData() {
    m_contentSlider->reloadData();
    m_carousel->reloadData();
}

// Copies the chosen list into m_episodesArray and shows it from its first episode. An index other
// than 0 or 1 keeps the current list but still reloads and scrolls back.
void QVRHomeViewController::setSwitcherDataAtIndex(int index) {
    if (index == 0)
        m_episodesArray = m_mostSeenEpisodesArray;
    else if (index == 1)
        m_episodesArray = m_mostRecentEpisodesArray;
    m_contentSlider->reloadData();
    m_contentSlider->setContentOffset(QPointF(0, 0), false);
}

// The gap must be set before layoutViews, which uses it above and below the switcher.
void QVRHomeViewController::updateViewConstraints() {
    QVRBaseViewController::updateViewConstraints();
    m_gap = isPortrait(interfaceOrientation()) ? portraitGap : landscapeGap;
    layoutViews();
}

// Paints the background for the orientation being turned to, while the gap is chosen later, in
// updateViewConstraints.
void QVRHomeViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                             double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    QVRBackgroundPattern::setMainBackground(view(), orientation);
    setNeedsUpdateConstraints();
}

bool QVRHomeViewController::eventFilter(QObject* watched, QEvent* event) {
    // Laid out at once, so the new size never shows the old layout.
    if (watched == view() && event->type() == QEvent::Resize)
        updateViewConstraints();
    // The resize is observed, not consumed; the base class decides whether the event goes further.
    return QVRBaseViewController::eventFilter(watched, event);
}

// Top to bottom: carousel (the dots over its lower edge), switcher, slider; gaps by orientation.
void QVRHomeViewController::layoutViews() {
    // A layout can be asked for before buildViews has run; there is nothing to place then.
    if (!m_carousel)
        return;
    const int width = view()->width();
    m_carousel->setGeometry(0, 0, width, kCarouselHeight);
    const QSize dots = m_pageControl->size();
    // Centres the dots and sets their bottom on the carousel's bottom edge: in a view 768 wide,
    // dots of 90 by 10 go to x 339 and y 423, ending at 433.
    m_pageControl->setGeometry((width - dots.width()) / 2, kCarouselHeight - dots.height(),
                               dots.width(), dots.height());
    const int switcherTop = kCarouselHeight + m_gap;
    m_switcher->setGeometry((width - kSwitcherWidth) / 2, switcherTop, kSwitcherWidth,
                            kSwitcherHeight);
    const int sliderTop = switcherTop + kSwitcherHeight + m_gap;
    // One row of cells: a taller slider would stack the cells in columns. Where the screen ends
    // sooner (landscape, above the tab bar) the cells shrink to fit, keeping their shape, rather
    // than lose their last line.
    const int room = view()->height() - sliderTop;
    // With 164 left below the switcher, the slider is 164 high and its cells 240 * 164 / 205 = 192
    // wide. From 205 upwards the cells keep their full size. Below 102, half the height in whole
    // numbers, shrinking stops and the slider takes its full 205, running past the bottom of the
    // view.
    const int full = kSliderItemSize.height();
    const int sliderHeight = room >= full / 2 ? std::min(room, full) : full;
    const QSizeF item(kSliderItemSize.width() * sliderHeight / full, sliderHeight);
    // A resize that leaves the cell size as it was does not touch the collection layout.
    if (m_contentSlider->collectionViewLayout()->itemSize() != item)
        m_contentSlider->collectionViewLayout()->setItemSize(item);
    m_contentSlider->setGeometry(0, sliderTop, width, sliderHeight);
    // The button sits 16 from the top and right edges, over the carousel, which spans the full
    // width there; raise keeps it in front.
    m_refreshButton->setGeometry(width - kRefreshSize - 16, 16, kRefreshSize, kRefreshSize);
    m_refreshButton->raise();
}

// Wraps at both ends, as the carousel does: of 5 items, 0 has the neighbours 4 and 1, and 4 has 3
// and 0. With one item both neighbours are the item itself, and with none both are -1.
std::pair<int, int> QVRHomeViewController::neighbours(int current, int count) {
    if (count <= 0)
        return {-1, -1};
    const int previous = current <= 0 ? count - 1 : current - 1;
    const int next = current >= count - 1 ? 0 : current + 1;
    return {previous, next};
}

int QVRHomeViewController::numberOfItemsInCarousel(CarouselView&) {
    return int(m_seriesArray.size());
}

// Fills a reused view if it has the right type and otherwise creates one, so whatever depends on
// the series must be set again on each call. A null series gives empty texts.
QWidget* QVRHomeViewController::viewForItemAtIndex(CarouselView& carousel, int index,
                                                   QWidget* reusingView) {
    if (index < 0 || index >= m_seriesArray.size())
        return nullptr;
    QVRCarouselItemView* item = carouselItem(reusingView);
    if (!item) {
        item = new QVRCarouselItemView;
        item->setObjectName(QStringLiteral("carouselItem"));
        item->resize(int(itemWidth), kCarouselHeight);
    }
    const QVRSeries* series = m_seriesArray.at(index).get();
    const QString title = series ? series->seriesTitle() : QString();
    item->titleLabel()->setText(title);
    item->subtitleLabel()->setText(series ? series->seriesShortDescription() : QString());
    item->setAccessibleName(title);
    item->imageView()->setImageWithURL(
        NSURLQVR::fallbackImageUrlWithString(series ? series->seriesImageURL() : QString(),
                                             QVRImageTypeBig),
        Images::imageNamed(QStringLiteral("no_image_big")));
    // The starting state is set without animation; carouselCurrentItemIndexDidChange animates the
    // changes that come later. Items beside the current one start faded and without labels.
    const bool faded = index != carousel.currentItemIndex();
    item->setFaded(faded, false);
    showItemLabels(item, !faded);
    return item;
}

void QVRHomeViewController::showItemLabels(QWidget* view, bool shown) {
    QVRCarouselItemView* item = carouselItem(view);
    if (!item)
        return;
    item->titleLabel()->setHidden(!shown);
    item->subtitleLabel()->setHidden(!shown);
}

// Turns wrapping on, which neighbours relies on at the ends; other options keep the value the
// carousel proposes.
double QVRHomeViewController::valueForOption(CarouselView&, CarouselOption option, double value) {
    return option == CarouselOption::Wrap ? 1.0 : value;
}

double QVRHomeViewController::carouselItemWidth(CarouselView&) {
    return itemWidth;
}

// An item at the side is first scrolled to the middle, and a tap on the current one opens its
// details. The item view goes along as the sender, from which seriesForSender finds the series.
void QVRHomeViewController::didSelectItemAtIndex(CarouselView& carousel, int index) {
    if (index == carousel.currentItemIndex()) {
        if (QWidget* item = carousel.itemViewAtIndex(index))
            performSegue(QStringLiteral("ShowDetails"), item);
        return;
    }
    carousel.scrollToItemAtIndex(index, true);
}

void QVRHomeViewController::carouselCurrentItemIndexDidChange(CarouselView& carousel) {
    const int current = carousel.currentItemIndex();
    const auto [previous, next] = neighbours(current, carousel.numberOfItems());
    // The neighbours are faded before the current item is brought out, and this order matters: in
    // a carousel of one item the neighbours are the current item, which would otherwise end up
    // faded with its labels hidden.
    for (int index : {previous, next}) {
        QVRCarouselItemView* item = carouselItem(carousel.itemViewAtIndex(index));
        if (!item)
            continue;
        item->setFaded(true, true);
        showItemLabels(item, false);
    }
    if (QVRCarouselItemView* item = carouselItem(carousel.itemViewAtIndex(current))) {
        item->setFaded(false, true);
        showItemLabels(item, true);
    }
    // An empty carousel can report a negative index, which is no page to select.
    if (current >= 0)
        m_pageControl->setCurrentPage(current);
}

// Before the switcher has chosen a list for the first time there is none, and the slider is empty.
int QVRHomeViewController::numberOfItemsInSection(CollectionView&, int) {
    return m_episodesArray ? int(m_episodesArray->size()) : 0;
}

QString QVRHomeViewController::sliderTitle(const QVREpisode& episode, const QVRSeries* series) {
    return QVRSliderItem::titleText(episode, series);
}

QString QVRHomeViewController::sliderSubtitle(const QVREpisode& episode) {
    return QVRSliderItem::subtitleText(episode, episode.channelID());
}

CollectionViewCell* QVRHomeViewController::cellForItemAtIndexPath(CollectionView& collectionView,
                                                                  const IndexPath& indexPath) {
    auto* cell =
        collectionView.dequeueReusableCell<QVRSliderItem>(QVRSliderItem::identifier(), indexPath);
    if (!cell || !m_episodesArray || indexPath.row >= m_episodesArray->size())
        return cell;
    const std::shared_ptr<QVREpisode>& episode = m_episodesArray->at(indexPath.row);
    if (!episode)
        return cell;
    // The series is null if the episode names none, or if its lookup failed or found nothing; the
    // title is then made from the episode alone.
    const std::optional<qint64> seriesID = episode->seriesID();
    const std::shared_ptr<QVRSeries> series =
        seriesID ? m_seriesDict.value(*seriesID) : std::shared_ptr<QVRSeries>();
    const QString title = sliderTitle(*episode, series.get());
    const QString subtitle = sliderSubtitle(*episode);
    cell->titleLabel()->setText(title);
    cell->subtitleLabel()->setText(subtitle);
    // The subtitle can span lines; for the accessible name they are joined with spaces, so "A\nB"
    // is read as "A B". The replacement works on a copy because it changes the string in place.
    cell->setAccessibleName(title + QStringLiteral(", ") + QString(subtitle).replace('\n', ' '));

    // The fallback URL belongs to this cell's item; a reused cell's next load ends the chain.
    QList<QUrl> pictures{
        NSURLQVR::fallbackImageUrlWithString(episode->episodeImagePromoURL(), QVRImageTypeSmall)};
    // The series picture comes second in the chain, behind the episode's own picture.
    if (series)
        pictures.append(
            NSURLQVR::fallbackImageUrlWithString(series->seriesImageURL(), QVRImageTypeSmall));
    QVRImageChain::load(cell->imageView(), pictures,
                        Images::imageNamed(QStringLiteral("no_image_small")));
    // A reused cell may still carry the highlight of the item it showed before.
    cell->setItemSelected(false);
    return cell;
}

// Marks the cell while it is pressed; didUnhighlightItemAtIndexPath takes the mark away again.
void QVRHomeViewController::didHighlightItemAtIndexPath(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {
    QVRSliderItem::setItemSelectedAt(collectionView, indexPath, true);
}

void QVRHomeViewController::didUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                                          const IndexPath& indexPath) {
    QVRSliderItem::setItemSelectedAt(collectionView, indexPath, false);
}

// The cell itself is the sender, and episodeForSender turns it back into a row of the shown list.
// Without a cell at that path no segue is performed.
void QVRHomeViewController::didSelectItemAtIndexPath(CollectionView& collectionView,
                                                     const IndexPath& indexPath) {
    if (CollectionViewCell* cell = collectionView.cellForItemAtIndexPath(indexPath))
        performSegue(QStringLiteral("ShowDetails"), cell);
}
