/*
 * Holds one screen's programme with its seasons and episodes, and answers as data source and
 * delegate for the collection views that show them. Callers hand over the data object and, if
 * wanted, a season ID through setters that merely store the value and start no load. Loading is
 * declared in two halves: methods that take an identifier, and methods that take the fetched
 * objects or an error. The data object, the season list and the episode list are the state these
 * steps share.
 */
#pragma once

#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "core/model/QVRSeason.h"
#include "core/model/QVRSeries.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "screens/details/QVRDetailsPanel.h"
#include "screens/views/QVRBaseViewController.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

// Forward declarations suffice for the pointers below; code that calls through one of the
// accessors needs the class's own header.
class BarButtonItem;
class Button;
class CollectionView;
class ImageView;

class QVREpisodeDetails;
class QVRRefreshOverlayView;
class QVRSeriesDetails;
class ScrollView;
class View;

// One programme, a series or an episode, fetched anew by its identifier: a header picture, its
// detail panel, the episodes of one season in a slider, a season chooser behind the season
// button, and for an episode the play button (login, then the subscription check, then the
// player).
class QVRDetailsViewController : public QVRBaseViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegate {
    Q_OBJECT
public:
    using EpisodeList = QList<std::shared_ptr<QVREpisode>>;
    using SeasonList = QList<std::shared_ptr<QVRSeason>>;

    static constexpr int sliderHeight = 212;
    static constexpr int sliderWidth = 256;

    explicit QVRDetailsViewController(QObject* parent = nullptr);
    ~QVRDetailsViewController() override;

    // A series or an episode; only its identifier is used.
    void setData(std::shared_ptr<MappedObject> data) { m_data = std::move(data); }
    // Null until setData has been called.
    const std::shared_ptr<MappedObject>& data() const { return m_data; }
    // An empty value stands for no particular season.
    void setSelectedSeasonID(std::optional<qint64> seasonID) { m_selectedSeasonID = seasonID; }
    std::optional<qint64> selectedSeasonID() const { return m_selectedSeasonID; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;
    void updateViewConstraints() override;
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;

    void showSpinner();
    void setUpSeasonChooserSeasonButton(std::optional<qint64> seasonNumber);
    void toggleSeasonChooser();
    void showSeasonChooser(bool show);
    bool isSeasonChooserShown() const { return m_chooserShown; }
    void playButtonTapped();
    void showLoginView();
    void openPlayer();

    // A reference to the member, not a copy: a caller that wants to keep the list beyond a later
    // change must copy it.
    const SeasonList& seasons() const { return m_seasons; }
    // No value and an empty list are different answers: the first means that no list is held, the
    // second that a list is held and has no episodes.
    const std::optional<EpisodeList>& episodes() const { return m_episodes; }
    // May be null: the panel is held weakly and can be destroyed before the controller.
    QVRDetailsPanel* details() const { return m_details; }
    ImageView* imageView() const { return m_imageView; }
    CollectionView* contentSlider() const { return m_contentSlider; }
    CollectionView* seasonChooser() const { return m_seasonChooser; }
    BarButtonItem* seasonButton() const { return m_seasonButton; }
    Button* playButton() const { return m_playButton; }

    // Highest first; a missing number sorts last.
    static SeasonList sortedSeasons(SeasonList seasons);
    // Takes the list by value, like sortedSeasons, so the caller's own list keeps its order.
    static EpisodeList sortedEpisodes(EpisodeList episodes);
    // "31.12.14" and "20:15" in local time.
    static QString dateText(const QDateTime& time);
    // Local time can shift the day as well: 23:30 UTC on 31 December 2014 reads 01.01.15 and 00:30
    // in a zone one hour ahead.
    static QString timeText(const QDateTime& time);

    // CollectionViewDataSource
    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    // The slider and the season chooser are both collection views; collectionView tells which one
    // is asking, and so which list the index path belongs to.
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
    // Sees only events of objects on which this controller was installed as a filter; returning
    // true keeps an event from its target.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void setOrientationSpecificProperties(InterfaceOrientation orientation);
    void styleNavigationBar();
    void setDetailsScreen();
    bool hasLoadableData() const;
    void loadSeries(qint64 seriesID);
    void loadEpisode(qint64 episodeID);
    void seriesOfEpisodeArrived(const QVREpisode& episode,
                                const std::shared_ptr<QVRSeries>& series);
    void seasonsArrived(const SeasonList& seasons, std::optional<qint64> preferred,
                        QVRSeriesDetails* seriesPanel);
    void episodesArrived(const std::shared_ptr<QVRSeason>& season, const EpisodeList& episodes);
    void loadFailed(const Error& error);
    void clearStatus();
    void pickSeason(int row);
    void showEpisodes(const EpisodeList& episodes);
    void fillEpisodePanel(QVREpisodeDetails& panel, const QVREpisode& episode);
    void placePanel(QVRDetailsPanel* panel);
    void dismissOverlay();
    void checkSubscriptionAndPlay();
    void layoutViews();

    // Typed as the common base class, so whether it is a series or an episode has to be found out
    // at run time.
    std::shared_ptr<MappedObject> m_data;
    std::optional<qint64> m_selectedSeasonID;
    SeasonList m_seasons;
    std::optional<EpisodeList> m_episodes;
    // Keyed by number, like the season and episode tables; the channel table alone is keyed by
    // text.
    QHash<qint64, std::shared_ptr<QVRSeries>> m_seriesDict;
    QHash<qint64, std::shared_ptr<QVRSeason>> m_seasonsDict;
    QHash<QString, std::shared_ptr<QVRChannel>> m_channelsDict;
    QHash<qint64, EpisodeList> m_episodesDict;
    bool m_chooserShown = false;
    bool m_checkingSubscription = false;

    // Weak pointers: they turn null when the panel or the overlay is destroyed, so test them
    // before use.
    QPointer<QVRDetailsPanel> m_details;
    QPointer<QVRRefreshOverlayView> m_refreshOverlayView;
    // From here to the season button these are plain pointers: null until assigned, and not reset
    // if the view they point to is destroyed.
    View* m_detailsView = nullptr;
    ImageView* m_imageView = nullptr;
    ScrollView* m_detailsScrollView = nullptr;
    View* m_contentSliderBackground = nullptr;
    CollectionView* m_contentSlider = nullptr;
    CollectionView* m_seasonChooser = nullptr;
    Button* m_playButton = nullptr;
    BarButtonItem* m_seasonButton = nullptr;
    // The season button's own view.
    QPointer<Button> m_seasonPill;
};
