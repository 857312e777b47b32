/*
 * Declares a screen that is its own table's data source and delegate, so the table calls back into
 * it for content, sizes and taps. The table and the refresh control are held through guarded
 * pointers, while the grouping and the index titles are held by value. Of these, a load changes
 * only the grouping.
 */
#pragma once

#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/listing/QVRSeriesSections.h"
#include "screens/views/QVRBaseViewController.h"

#include <QPointer>
#include <QStringList>

// The A-to-Z tab: every series of the catalogue in sections by first letter, with an index down
// the right edge and pull to refresh. It loads whenever it appears without series; a tap on a
// row opens the details of that series.
class QVRProgramListingViewController : public QVRBaseViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate {
    Q_OBJECT
public:
    // The same identifier serves for registering the class in viewDidLoad and for dequeuing later;
    // the two uses must agree.
    static inline const QString cellIdentifier = QStringLiteral("QVRProgramListingCell");
    static inline const QString headerIdentifier = QStringLiteral("QVRProgramListingHeader");
    // Passed to performSegue when a row is tapped, so it has to match the name of the segue that
    // leads to the details.
    static inline const QString detailsSegue = QStringLiteral("ShowDetailsFromSeriesListing");

    explicit QVRProgramListingViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;
    // Expects any record in the sender to be a QVRSeries, as didSelectRowAtIndexPath supplies it.
    void prepareForSegue(StoryboardSegue& segue, const SegueSender& sender) override;

    // Shows no progress by itself; the caller presents the overlay or relies on the refresh
    // control.
    void loadSeries();
    void handleRefresh();

    // Null until the view has loaded.
    TableView* programsListingTableView() const { return m_tableView; }
    RefreshControl* refreshControl() const { return m_refreshControl; }
    // Empty before the first reply and again after a failed load.
    const QVRSeriesSections& sections() const { return m_sections; }
    const QStringList& indexArray() const { return m_indexArray; }

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    QString titleForHeaderInSection(TableView& tableView, int section) override;
    QStringList sectionIndexTitlesForTableView(TableView& tableView) override;
    int sectionForSectionIndexTitle(TableView& tableView, const QString& title,
                                    int atIndex) override;

    // TableViewDelegate
    double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeaderInSection(TableView& tableView, int section) override;
    QWidget* viewForHeaderInSection(TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

protected:
    QWidget* loadView() override;

private:
    void setUpNavigationBar();
    // The common end of both outcomes; m_sections must be set before the call.
    void loadingEnded(const Error& error);
    void sendScreenViewOnce();

    QPointer<TableView> m_tableView;
    QPointer<RefreshControl> m_refreshControl;
    // Replaced as a whole by each reply, not edited in place.
    QVRSeriesSections m_sections;
    // Filled in viewDidLoad and left unchanged by loads.
    QStringList m_indexArray;
};
