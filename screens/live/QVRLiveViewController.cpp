/*
 * Loads the channel list, shows it as a grid and keeps each channel's guide entry fresh. The first
 * appearance runs loadData, whose success reloads the grid and starts the timer; each cell then
 * asks fetchEPGData for its entry, and the timer repeats that for the whole list through
 * updateEPG. Requests are counted in m_counter, and the loading overlay ends when the count is
 * back at 0. Answers can come after the screen has gone or a cell has been reused, so callbacks
 * hold a QPointer and compare channel IDs before they touch a cell. Playing goes from the stored
 * index through login and subscription check to the player segue.
 */
#include "screens/live/QVRLiveViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"
#include "screens/live/QVRLiveView.h"
#include "screens/login/QVRLoginView.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRFill.h"
#include "screens/views/QVRFlowLayout.h"
#include "screens/views/QVRRefreshOverlayView.h"

#include <QEvent>
#include <QUrl>

#include <algorithm>

namespace {
constexpr qreal spacing = 24;
}

QVRLiveViewController::QVRLiveViewController(QObject* parent)
    : QVRBaseViewController(parent) {
    setObjectName(QStringLiteral("QVRLiveViewController"));
}

QWidget* QVRLiveViewController::loadView() {
    auto* screen = new View;
    auto* layout = new QVRFlowLayout;
    layout->setItemSize(QVRLiveView::cellSize);
    layout->setMinimumLineSpacing(spacing);
    layout->setMinimumInteritemSpacing(spacing);
    // Starting values only: spreadColumns replaces the side insets and the gap between cells on
    // each resize of the grid.
    layout->setSectionInset({spacing, spacing, spacing, spacing});
    auto* grid = new CollectionView(layout, screen);
    grid->setObjectName(QStringLiteral("collectionView"));
    grid->setAccessibleName(LocalizedString(QStringLiteral("live")));
    m_collectionView = grid;
    QVRFill::fillWithSubview(screen, grid);
    grid->installEventFilter(this);
    return screen;
}

// A filter sees the event before the grid does, and the grid's width is already the new one by
// then. The event is passed on, so the grid still handles its own resize.
bool QVRLiveViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_collectionView && event->type() == QEvent::Resize)
        spreadColumns();
    return QVRBaseViewController::eventFilter(watched, event);
}

// As many columns as fit, with the same space between them as at the sides: the rows stand in
// the middle instead of leaving a wide gap between two columns.
void QVRLiveViewController::spreadColumns() {
    auto* layout = m_collectionView->collectionViewLayout();
    const qreal width = m_collectionView->width();
    const qreal cell = QVRLiveView::cellSize.width();
    // n columns need n cells and n + 1 gaps, hence the one spacing taken off the width first. At
    // 1000 wide: (1000 - 24) / 324 gives 3 columns, and the space is (1000 - 900) / 4 = 25. At 700
    // wide: 2 columns with 100 / 3, about 33.3. A grid too narrow for one cell still gets one
    // column, and the space never drops below 24.
    const int columns = std::max(1, int((width - spacing) / (cell + spacing)));
    const qreal space = std::max(spacing, (width - columns * cell) / (columns + 1));
    layout->setSectionInset({space, spacing, space, spacing});
    layout->setMinimumInteritemSpacing(space);
}

void QVRLiveViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setTitle(LocalizedString(QStringLiteral("live")));
    setScreenName(QStringLiteral("Live Screen"));
    QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
    m_epgCache.clear();
    // Registered before the data source is set, because cellForItemAtIndexPath dequeues by this
    // identifier.
    m_collectionView->registerClass<QVRLiveView>(QVRLiveView::identifier);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
}

void QVRLiveViewController::willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                                             double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    QVRBackgroundPattern::setMainBackground(view(), orientation);
}

void QVRLiveViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    // A timer that exists means the channels have loaded and no failure has stopped it since, so
    // coming back to the screen loads nothing. stopTimer resets the pointer, which makes the next
    // appearance after a failure load everything again.
    if (m_updateTimer)
        return;
    loadData();
    showSpinner();
}

void QVRLiveViewController::showSpinner() {
    m_refreshOverlayView = QVRRefreshOverlayView::presentFrom(this);
}

void QVRLiveViewController::dismissSpinner() {
    // Also an overlay still waiting to be shown: the dismissal follows it in order.
    if (m_refreshOverlayView)
        dismissViewController(false);
}

void QVRLiveViewController::loadData() {
    const QPointer<QVRLiveViewController> screen = this;
    QVRChannel::allChannelsOnSuccess(
        [screen](const QList<std::shared_ptr<QVRChannel>>& channels) {
            if (!screen)
                return;
            // The list has to be in place before reloadData, since the row count and the cells are
            // read from it.
            screen->m_channels = channels;
            // The same hook is called after success too, there with a default-constructed error.
            screen->didDataLoadingFailWithError(Error());
            screen->m_collectionView->reloadData();
            screen->startTimer();
            // No cell asks for a guide, so nothing else would end the overlay.
            if (channels.isEmpty())
                screen->dismissSpinner();
        },
        [screen](const Error& error) {
            if (!screen)
                return;
            screen->stopTimer();
            screen->didDataLoadingFailWithError(error);
            screen->dismissSpinner();
        });
}

void QVRLiveViewController::startTimer() {
    if (m_updateTimer)
        return;
    m_updateTimer =
        Timer::scheduledTimer(updateInterval, true, this, [this](Timer&) { updateEPG(); });
}

// Resetting the pointer matters as much as invalidating: startTimer and viewWillAppear both take a
// non-null pointer as a running refresh.
void QVRLiveViewController::stopTimer() {
    if (m_updateTimer)
        m_updateTimer->invalidate();
    m_updateTimer.reset();
}

// Closes one request counted by fetchEPGData. With three under way the counter goes 3, 2, 1, 0 and
// the last answer ends the overlay, whatever order they come in. It does not go below 0.
void QVRLiveViewController::processFinish() {
    if (m_counter > 0)
        --m_counter;
    if (m_counter == 0)
        dismissSpinner();
}

// Answers at once from the cache, before returning, or later from the service; callers must have
// their state ready before the call. The counter goes up here and processFinish takes it down once
// on each path, after the caller's callback, as long as the screen still exists.
void QVRLiveViewController::fetchEPGData(const QString& channelID, EntrySuccess success,
                                         Failure failure) {
    ++m_counter;
    QList<std::shared_ptr<QVREPG>> cached = m_epgCache.value(channelID);
    // Ended entries (a stop time of now included) leave the front of the cache.
    const double now = Clock::now();
    // Works on a copy. With stop times 10:00, 10:30 and 11:00 and a clock at 10:30, the first two
    // go and the third is the answer. A null entry at the front is dropped as well.
    while (!cached.isEmpty() &&
           !(cached.first() && cached.first()->stopTime().toMSecsSinceEpoch() / 1000.0 > now))
        cached.removeFirst();
    // The shortened list is stored only if something is left. Otherwise the old list stays in the
    // cache until a successful answer replaces it, and a failed request leaves it there.
    if (!cached.isEmpty()) {
        m_epgCache.insert(channelID, cached);
        if (success)
            success(cached.first());
        processFinish();
        return;
    }
    const QPointer<QVRLiveViewController> screen = this;
    QVREPG::currentEPGforChannelWithID(
        channelID,
        [screen, channelID, success](const QList<std::shared_ptr<QVREPG>>& entries) {
            if (!screen)
                return;
            screen->m_epgCache.insert(channelID, entries);
            // An empty guide is a success with a null entry, which the cell shows as an empty
            // title, the placeholder and no progress.
            if (success)
                success(entries.isEmpty() ? nullptr : entries.first());
            screen->processFinish();
        },
        [screen, failure](const Error& error) {
            if (!screen)
                return;
            if (failure)
                failure(error);
            screen->processFinish();
        });
}

// Finds the row by channel ID at the time of the answer, as the list may have been replaced since
// the request. The cell's own ID is compared too, so a cell that stands for another channel gives
// null. The search ends at the first row with the ID.
QVRLiveView* QVRLiveViewController::visibleCellOf(const QString& channelID) const {
    if (!m_collectionView)
        return nullptr;
    for (int row = 0; row < m_channels.size(); ++row) {
        if (m_channels.at(row)->channelID() != channelID)
            continue;
        auto* cell = qobject_cast<QVRLiveView*>(
            m_collectionView->cellForItemAtIndexPath(IndexPath::indexPathForRow(row, 0)));
        return cell && cell->channelID() == channelID ? cell : nullptr;
    }
    return nullptr;
}

void QVRLiveViewController::updateEPG() {
    const QPointer<QVRLiveViewController> screen = this;
    // Loops over a copy of the list, because cached answers run their callbacks inside the loop
    // and m_channels must be free to change meanwhile.
    for (const auto& channel : QList(m_channels)) {
        const QString channelID = channel->channelID();
        fetchEPGData(
            channelID,
            [screen, channelID](const std::shared_ptr<QVREPG>& entry) {
                if (!screen)
                    return;
                if (QVRLiveView* cell = screen->visibleCellOf(channelID))
                    cell->showEntry(entry, Clock::now());
            },
            [screen, channelID](const Error&) {
                if (!screen)
                    return;
                // One failed guide ends the refresh for the whole grid, while requests already
                // sent still deliver their answers. The next viewWillAppear loads anew and starts
                // the timer again.
                screen->stopTimer();
                if (QVRLiveView* cell = screen->visibleCellOf(channelID))
                    cell->showUnavailable();
            });
    }
}

int QVRLiveViewController::numberOfItemsInSection(CollectionView&, int) {
    return int(m_channels.size());
}

CollectionViewCell* QVRLiveViewController::cellForItemAtIndexPath(CollectionView& collectionView,
                                                                  const IndexPath& indexPath) {
    auto* cell =
        collectionView.dequeueReusableCell<QVRLiveView>(QVRLiveView::identifier, indexPath);
    if (!cell || indexPath.row < 0 || indexPath.row >= m_channels.size())
        return cell;
    const std::shared_ptr<QVRChannel> channel = m_channels.at(indexPath.row);
    const QString channelID = channel->channelID();
    // Set before fetchEPGData: a cached entry is delivered inside that call, and the callback
    // drops it unless the cell already carries this ID.
    cell->setChannelID(channelID);
    cell->channelLogo()->setImageWithURL(QUrl(channel->channelLogoURL()));
    cell->setItemIndex(indexPath.row);
    const QPointer<QVRLiveViewController> screen = this;
    // The cell can outlive the screen's interest in it, so the block checks a QPointer and takes
    // the index from the cell at the time of the tap.
    cell->setPlayBlock([screen](int index) {
        if (screen)
            screen->play(index);
    });
    const QPointer<QVRLiveView> target = cell;
    // A reused cell may show another channel by the time the answer comes.
    fetchEPGData(
        channelID,
        [target, channelID](const std::shared_ptr<QVREPG>& entry) {
            if (target && target->channelID() == channelID)
                target->showEntry(entry, Clock::now());
        },
        [screen, target, channelID](const Error&) {
            if (!screen)
                return;
            screen->stopTimer();
            if (target && target->channelID() == channelID)
                target->showUnavailable();
            // The first failure ends the overlay without waiting for the other requests in the
            // count.
            screen->dismissSpinner();
        });
    return cell;
}

// Keeps the index for prepareForSegue, which runs only after the login and the subscription check.
// Closing the login form without logging in runs no success block, so nothing plays.
void QVRLiveViewController::play(int itemIndex) {
    m_liveIndex = itemIndex;
    if (QVRLoginManager::sharedInstance()->isUserLoggedIn()) {
        checkSubscriptionAndPlay();
        return;
    }
    const QPointer<QVRLiveViewController> screen = this;
    QVRLoginView::presentFrom(this, [screen] {
        if (screen)
            screen->checkSubscriptionAndPlay();
    });
}

void QVRLiveViewController::checkSubscriptionAndPlay() {
    showSpinner();
    const QPointer<QVRLiveViewController> screen = this;
    QVRLoginManager::sharedInstance()->requestSubscriptionTypeOnSuccess(
        [screen] {
            if (!screen)
                return;
            // Both outcomes take the overlay down first, before the player or the error is brought
            // up.
            screen->dismissSpinner();
            screen->performSegue(playerSegue, SegueSender(screen.data()));
        },
        [screen](const Error& error) {
            if (!screen)
                return;
            screen->dismissSpinner();
            QVRErrorHandler::sharedInstance()->handleError(error, QVRErrorTypeSubscription, {},
                                                           [] {});
        });
}

void QVRLiveViewController::prepareForSegue(StoryboardSegue& segue, const SegueSender&) {
    if (segue.identifier() != playerSegue)
        return;
    // The index was stored at the tap and the list may have been reloaded since, so it is checked
    // again here.
    if (m_liveIndex < 0 || m_liveIndex >= m_channels.size())
        return;
    QVRPlayerManager::sharedManager()->setResource(m_channels.at(m_liveIndex));
    // Before the player's view loads.
    if (auto* player = qobject_cast<QVRPlayerViewController*>(segue.destinationViewController()))
        player->play();
}
