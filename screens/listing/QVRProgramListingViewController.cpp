/*
 * Fetches the whole series list, groups it into sections and serves a table from that grouping.
 * Appearing without sections, or a pull on the refresh control, starts loadSeries; its success and
 * failure callbacks both replace m_sections first and then meet in loadingEnded, which redraws the
 * table and ends whatever progress display is up. Rows, headers and section titles are read from
 * m_sections. A tapped row leaves through performSegue with its series as the sender, and
 * prepareForSegue passes that series on.
 */
#include "screens/listing/QVRProgramListingViewController.h"

#include "core/ui/UIColorQVR.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/HitBuilder.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableView.h"
#include "screens/listing/QVRProgramListingCell.h"
#include "screens/listing/QVRProgramListingHeader.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRFill.h"
#include "screens/views/QVRRefreshOverlayView.h"

namespace {

const QColor lightGrey(0xAA, 0xAA, 0xAA);
const QColor darkGrey(0x55, 0x55, 0x55);

// Takes the colour by value, so the shared constants keep their full opacity.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QVRProgramListingViewController::QVRProgramListingViewController(QObject* parent)
    : QVRBaseViewController(parent) {
    setObjectName(QStringLiteral("QVRProgramListingViewController"));
}

QWidget* QVRProgramListingViewController::loadView() {
    auto* screen = new View;
    auto* table = new TableView(TableView::Style::Plain, screen);
    table->setObjectName(QStringLiteral("programsListingTableView"));
    table->setAccessibleName(LocalizedString(QStringLiteral("a_z")));
    // Set here because viewDidLoad configures the table through this pointer.
    m_tableView = table;
    QVRFill::fillWithSubview(screen, table);
    return screen;
}

void QVRProgramListingViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setTitle(LocalizedString(QStringLiteral("a_z")));
    TableView* table = m_tableView;
    QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());
    QVRBackgroundPattern::setMainBackground(table, statusBarOrientation());

    // cellForRowAtIndexPath only dequeues and builds no cell of its own, so the class must be
    // registered before the table asks for rows.
    table->registerCellClass<QVRProgramListingCell>(cellIdentifier);
    table->registerHeaderFooterClass<QVRProgramListingHeader>(headerIdentifier);
    table->setSectionFooterHeight(0);
    table->setSectionIndexBackgroundColor(withAlpha(darkGrey, 0.5));
    table->setSectionIndexTrackingBackgroundColor(withAlpha(darkGrey, 0.8));
    table->setSectionIndexColor(lightGrey);
    table->setDataSource(this);
    table->setDelegate(this);

    // The index does not depend on the loaded series: a letter stays listed even when no section
    // belongs to it.
    m_indexArray = QVRSeriesSections::indexTitles();
    sendScreenViewOnce();
    setNavigationBarVisible(true);

    auto* refresh = new RefreshControl;
    refresh->setObjectName(QStringLiteral("refreshControl"));
    refresh->setTintColor(lightGrey);
    // With this controller as the context object, the connection ends when the controller is
    // destroyed.
    connect(refresh, &RefreshControl::valueChanged, this,
            &QVRProgramListingViewController::handleRefresh);
    table->setRefreshControl(refresh);
    m_refreshControl = refresh;
}

void QVRProgramListingViewController::setUpNavigationBar() {
    NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    navigation->setNavigationBarHidden(false, false);
    NavigationBar* bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setBarTintColor(UIColorQVR::QVRBackgroundColor());
    bar->setTitleTextAttributes({QColor(Qt::white), std::nullopt});
}

// The view is reported once, when it loads, not at each appearance.
void QVRProgramListingViewController::sendScreenViewOnce() {
    AnalyticsTracker* target = tracker();
    if (!target)
        return;
    target->set(AnalyticsFields::ScreenName, QStringLiteral("Program Listing Screen"));
    target->send(HitBuilder::createScreenView().build());
}

void QVRProgramListingViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    // Not at view load: the view loads while the navigation controller builds its own.
    setUpNavigationBar();
    // Sections from an earlier load are kept, so coming back to the screen sends no new request.
    // After a failure or an empty reply there are none, and the next appearance tries again.
    if (!m_sections.isEmpty())
        return;
    // Presented before the request starts, so that loadingEnded finds the overlay to dismiss
    // however soon the reply comes.
    QVRRefreshOverlayView::presentFrom(this);
    loadSeries();
}

void QVRProgramListingViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    if (m_tableView)
        QVRBackgroundPattern::setMainBackground(m_tableView, orientation);
}

void QVRProgramListingViewController::loadSeries() {
    // The reply may come after the screen is gone. The guarded pointer turns null then, and both
    // callbacks return without touching it.
    const QPointer<QVRProgramListingViewController> screen = this;
    QVRSeries::allSeriesOnSuccess(
        [screen](const QVRSeriesSections::SeriesList& series) {
            if (!screen)
                return;
            // The new grouping must be in place before loadingEnded, since reloading the table
            // reads row counts and titles from it.
            screen->m_sections = QVRSeriesSections::fromSeries(series);
            screen->loadingEnded(Error());
        },
        [screen](const Error& error) {
            if (!screen)
                return;
            // Cleared as a whole: the next appearance loads anew and no section stays rowless.
            screen->m_sections = {};
            screen->loadingEnded(error);
        });
}

void QVRProgramListingViewController::loadingEnded(const Error& error) {
    if (m_tableView)
        m_tableView->reloadData();
    // Called after a success too, with a default Error, so the base class hears of both outcomes.
    didDataLoadingFailWithError(error);
    // A load started by a pull puts up no overlay, so there may be nothing to dismiss.
    if (presentedViewController())
        dismissViewController(false);
    // Likewise the control is spinning only if the user pulled it; a load on appearance leaves it
    // idle.
    if (m_refreshControl && m_refreshControl->isRefreshing())
        m_refreshControl->endRefreshing();
}

void QVRProgramListingViewController::handleRefresh() {
    // The control shows its own progress, so no overlay is presented, and the old sections stay on
    // the table until the reply replaces them.
    loadSeries();
}

void QVRProgramListingViewController::prepareForSegue(StoryboardSegue& segue,
                                                      const SegueSender& sender) {
    ViewController* destination = segue.destinationViewController();
    // The series is handed over by property name, so this screen needs no knowledge of the
    // destination's class. A sender without a record leaves the property alone.
    if (destination && sender.hasRecord())
        destination->setProperty("data", QVariant::fromValue(sender.record<QVRSeries>()));
}

int QVRProgramListingViewController::numberOfSectionsInTableView(TableView&) {
    return m_sections.sectionCount();
}

int QVRProgramListingViewController::numberOfRowsInSection(TableView&, int section) {
    // An unknown section yields an empty list and so a count of 0.
    return int(m_sections.seriesInSection(section).size());
}

TableViewCell* QVRProgramListingViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    auto* cell = qobject_cast<QVRProgramListingCell*>(
        tableView.dequeueReusableCellWithIdentifier(cellIdentifier, indexPath));
    if (cell)
        cell->setSeries(m_sections.seriesAt(indexPath.section, indexPath.row));
    return cell;
}

QString QVRProgramListingViewController::titleForHeaderInSection(TableView&, int section) {
    // The check is needed because at() on a Qt list requires a valid index.
    if (section < 0 || section >= m_sections.sectionCount())
        return {};
    return QVRSeriesSections::titleForKey(m_sections.keys().at(section));
}

QStringList QVRProgramListingViewController::sectionIndexTitlesForTableView(TableView&) {
    return m_indexArray;
}

int QVRProgramListingViewController::sectionForSectionIndexTitle(TableView&, const QString& title,
                                                                 int) {
    // The position in the index is ignored because it is not a section number: with only the keys
    // A and C, the title "C" is entry 3 of the index but section 1 of the table. A title that is
    // no key gives -1.
    return m_sections.sectionForTitle(title);
}

double QVRProgramListingViewController::heightForRowAtIndexPath(TableView&, const IndexPath&) {
    return QVRProgramListingCell::rowHeight;
}

double QVRProgramListingViewController::heightForHeaderInSection(TableView&, int) {
    return QVRProgramListingHeader::headerHeight;
}

QWidget* QVRProgramListingViewController::viewForHeaderInSection(TableView& tableView,
                                                                 int section) {
    auto* header = qobject_cast<QVRProgramListingHeader*>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(headerIdentifier));
    // Built by hand with the same identifier when the table has no header of this class to give.
    if (!header)
        header = new QVRProgramListingHeader(headerIdentifier);
    // Going through titleForHeaderInSection keeps the letter label equal to the title the table
    // itself is given.
    header->setTitle(titleForHeaderInSection(tableView, section));
    return header;
}

void QVRProgramListingViewController::didSelectRowAtIndexPath(TableView& tableView,
                                                              const IndexPath& indexPath) {
    // Deselected before the segue, so the row is not still marked when the user returns.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A path outside the grouping gives null, and then no details screen is opened.
    if (const auto series = m_sections.seriesAt(indexPath.section, indexPath.row))
        performSegue(detailsSegue, SegueSender(series));
}
