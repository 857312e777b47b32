#pragma once

#include "core/model/QVREpisode.h"
#include "core/model/QVRSeries.h"
#include "platform/foundation/Error.h"
#include "platform/ui/CarouselViewDataSource.h"
#include "platform/ui/CarouselViewDelegate.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "screens/views/QVRBaseViewController.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class CarouselView;
class CollectionView;
class PageIndicator;
class QVRButton;
class QVRRefreshOverlayView;
class QVRSegmentedControl;
class QVRSplashScreenViewController;

// The first tab: a carousel of the most recent series, a switcher between the most-watched and
// the latest episodes and a slider of those episodes, loaded in one batch of requests. On the
// first start it leads through the terms, then the splash while the configuration loads.
class QVRHomeViewController : public QVRBaseViewController,
                              public CarouselViewDataSource,
                              public CarouselViewDelegate,
                              public CollectionViewDataSource,
                              public CollectionViewDelegate {
    Q_OBJECT
public:
    // The titles and pictures of the four tabs, in their order; the storyboard dresses them the
    // same way before this screen has loaded.
    static void dressTabBarItems(const QList<ViewController*>& controllers);

    using SeriesList = QList<std::shared_ptr<QVRSeries>>;
    using EpisodeList = QList<std::shared_ptr<QVREpisode>>;
    // A series of the batch, or null while its request runs or after it failed.
    using SeriesLookup = QHash<qint64, std::shared_ptr<QVRSeries>>;

    static constexpr int recentSeriesLimit = 6;
    static constexpr int episodesLimit = 30;
    static constexpr double itemWidth = 770;
    static constexpr int portraitGap = 50;
    static constexpr int landscapeGap = 17;

    explicit QVRHomeViewController(QObject* parent = nullptr);
    ~QVRHomeViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;
    void updateViewConstraints() override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;

    void loadData();
    void loadSeriesForEpisode(const QVREpisode& episode);
    void processFinish();
    void refreshButtonTapped();
    void reloadData();
    void setSwitcherDataAtIndex(int index);

    CarouselView* carousel() const { return m_carousel; }
    CollectionView* contentSlider() const { return m_contentSlider; }
    PageIndicator* pageControl() const { return m_pageControl; }
    QVRSegmentedControl* switcher() const { return m_switcher; }
    QVRButton* refreshButton() const { return m_refreshButton; }

    const SeriesList& seriesArray() const { return m_seriesArray; }
    const EpisodeList& mostSeenEpisodesArray() const { return m_mostSeenEpisodesArray; }
    const EpisodeList& mostRecentEpisodesArray() const { return m_mostRecentEpisodesArray; }
    const std::optional<EpisodeList>& episodesArray() const { return m_episodesArray; }
    const SeriesLookup& seriesDict() const { return m_seriesDict; }
    int counter() const { return m_counter; }
    // The gap between carousel, switcher and slider now in use.
    int verticalGap() const { return m_gap; }

    // What the details screen is opened with for a tapped view: a series of the carousel or an
    // episode of the slider; neither for another sender.
    std::shared_ptr<QVRSeries> seriesForSender(const SegueSender& sender) const;
    std::shared_ptr<QVREpisode> episodeForSender(const SegueSender& sender) const;

    // The slider cell's texts for an episode and its series (null: none).
    static QString sliderTitle(const QVREpisode& episode, const QVRSeries* series);
    static QString sliderSubtitle(const QVREpisode& episode);
    // The neighbours of the current item, wrapping; -1 for each without items.
    static std::pair<int, int> neighbours(int current, int count);

    // CarouselViewDataSource
    int numberOfItemsInCarousel(CarouselView& carousel) override;
    QWidget* viewForItemAtIndex(CarouselView& carousel, int index, QWidget* reusingView) override;
    // CarouselViewDelegate
    double valueForOption(CarouselView& carousel, CarouselOption option, double value) override;
    double carouselItemWidth(CarouselView& carousel) override;
    void didSelectItemAtIndex(CarouselView& carousel, int index) override;
    void carouselCurrentItemIndexDidChange(CarouselView& carousel) override;
    // CollectionViewDataSource
    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& collectionView,
                                               const IndexPath& indexPath) override;
    // CollectionViewDelegate
    void didHighlightItemAtIndexPath(CollectionView& collectionView,
                                     const IndexPath& indexPath) override;
    void didUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                       const IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(CollectionView& collectionView,
                                  const IndexPath& indexPath) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void setup();
    void setupTapBar();
    static void configureTabBarAppearance();
    void setupPageControl();
    void setupSegmentedControl();
    void layoutViews();
    void startEpisodeList(bool mostSeen);
    void storeFailure(const Error& error);
    void dismissSplashAndOverlay();
    void showItemLabels(QWidget* item, bool shown);

    CarouselView* m_carousel = nullptr;
    CollectionView* m_contentSlider = nullptr;
    PageIndicator* m_pageControl = nullptr;
    QVRSegmentedControl* m_switcher = nullptr;
    QVRButton* m_refreshButton = nullptr;

    SeriesList m_seriesArray;
    EpisodeList m_mostSeenEpisodesArray;
    EpisodeList m_mostRecentEpisodesArray;
    std::optional<EpisodeList> m_episodesArray;
    SeriesLookup m_seriesDict;
    int m_counter = 0;
    Error m_error;
    int m_gap = landscapeGap;
    QPointer<QVRSplashScreenViewController> m_splash;
    QPointer<QVRRefreshOverlayView> m_refreshOverlayView;
};
