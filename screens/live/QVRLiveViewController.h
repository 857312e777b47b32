#pragma once

#include "core/model/QVRChannel.h"
#include "core/model/QVREPG.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/CollectionView.h"
#include "screens/views/QVRBaseViewController.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QVRLiveView;

// The live tab: a grid of the service's channels with what each shows now. A small guide cache
// per channel means the guide is asked for only once its cached entries have ended; every cell
// is refreshed once a minute from the first good load until a failure. The live button plays the
// channel, through the login form for a logged-out user and the subscription check for all.
class QVRLiveViewController : public QVRBaseViewController,
                              public CollectionViewDataSource,
                              public CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr double updateInterval = 60.0;
    static inline const QString playerSegue = QStringLiteral("VideoPlayer");
    using EntrySuccess = std::function<void(const std::shared_ptr<QVREPG>& entry)>;
    using Failure = std::function<void(const Error& error)>;

    explicit QVRLiveViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;

    void showSpinner();
    void loadData();
    void startTimer();
    void stopTimer();
    void processFinish();
    // The channel's entry on air, from the cache or the service.
    void fetchEPGData(const QString& channelID, EntrySuccess success, Failure failure);
    void updateEPG();
    void play(int itemIndex);

    CollectionView* collectionView() const { return m_collectionView; }
    const QList<std::shared_ptr<QVRChannel>>& channels() const { return m_channels; }
    const QHash<QString, QList<std::shared_ptr<QVREPG>>>& epgCache() const { return m_epgCache; }
    int liveIndex() const { return m_liveIndex; }
    int counter() const { return m_counter; }
    bool isUpdating() const { return m_updateTimer && m_updateTimer->isValid(); }

    // CollectionViewDataSource
    int numberOfItemsInSection(CollectionView& collectionView, int section) override;
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& collectionView,
                                               const IndexPath& indexPath) override;

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void spreadColumns();
    QVRLiveView* visibleCellOf(const QString& channelID) const;
    void dismissSpinner();
    void checkSubscriptionAndPlay();

    QPointer<CollectionView> m_collectionView;
    QList<std::shared_ptr<QVRChannel>> m_channels;
    QHash<QString, QList<std::shared_ptr<QVREPG>>> m_epgCache;
    int m_liveIndex = 0;
    int m_counter = 0;
    QPointer<ViewController> m_refreshOverlayView;
    std::shared_ptr<Timer> m_updateTimer;
};
