/*
 * Tests the A to Z listing in two layers: the grouping of series into sections as plain data, then
 * the controller that shows those sections in a table with a letter index. The data tests build
 * sections directly, partly comparing them as text. The screen tests use the Listing fixture,
 * which serves a catalogue and prepares the controller but leaves the window hidden, because
 * loading starts when the screen appears. New answers therefore have to be registered before the
 * next appearance or refresh.
 */
#include "screens/listing/QVRProgramListingViewController.h"
#include "screens/listing/QVRProgramListingCell.h"
#include "screens/listing/QVRProgramListingHeader.h"
#include "screens/listing/QVRSeriesSections.h"

#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SectionIndexView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/Window.h"
#include "screens/views/QVRRefreshOverlayView.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QTest>

namespace {

std::shared_ptr<QVRSeries> titled(const QString& title) {
    auto series = std::make_shared<QVRSeries>();
    series->setSeriesTitle(title);
    return series;
}

// Each section as "KEY: title, title".
QStringList shape(const QVRSeriesSections& sections) {
    // A "-" stands for an empty title, which would otherwise vanish in the joined line: two
    // untitled series under the empty key read ": -, -".
    QStringList lines;
    for (int section = 0; section < sections.sectionCount(); ++section) {
        QStringList titles;
        for (const auto& series : sections.seriesInSection(section))
            titles.append(series->seriesTitle().isEmpty() ? QStringLiteral("-")
                                                          : series->seriesTitle());
        lines.append(sections.keys().at(section) + QStringLiteral(": ") +
                     titles.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace

// Keys keep the first letter as written, so "apple" and "Alfa" get separate sections, yet sorting
// ignores case: "Abc" comes before "ABd" because c precedes d, while a plain code comparison would
// put the capital B first. Titles starting with 1 or 9 share "#", but "0 tolerance" keeps its own
// "0". Series without a title come last, in the order given.
TEST(SeriesSections, NorwegianOrderCaseAndSpecialKeys) {
    const struct {
        const char* name;
        QStringList titles;
        QStringList expected;
    } cases[] = {
        {"Ø, Z and A", {"Østfold", "Zorro", "Alfa"}, {"A: Alfa", "Z: Zorro", "Ø: Østfold"}},
        {"Æ, Ø and Å after Z",
         {"Åsen", "Ærlig", "Øy", "Zulu"},
         {"Z: Zulu", "Æ: Ærlig", "Ø: Øy", "Å: Åsen"}},
        {"case plays no part in the order", {"ABd", "Abc"}, {"A: Abc, ABd"}},
        {"first letters as written", {"apple", "Alfa"}, {"A: Alfa", "a: apple"}},
        {"digits",
         {"9 to 5", "0 tolerance", "Berg", "1001"},
         {"#: 1001, 9 to 5", "0: 0 tolerance", "B: Berg"}},
        {"untitled last, in the order given", {"", "Berg", ""}, {"B: Berg", ": -, -"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVRSeriesSections::SeriesList series;
        for (const QString& title : c.titles)
            series.append(titled(title));
        // A null series goes into every case and appears in no expected result, so null entries
        // have to be skipped. In the "nothing" case it is the sole input.
        series.append(nullptr);
        EXPECT_EQ(shape(QVRSeriesSections::fromSeries(series)), c.expected);
    }
}

TEST(SeriesSections, IndexMappingIsBoundsChecked) {
    // Gives section 0 for A, 1 for Ø and 2 for the untitled series, whose key is empty. Looking up
    // an empty title therefore finds section 2, while a letter without series gives -1.
    const QVRSeriesSections sections =
        QVRSeriesSections::fromSeries({titled("Alfa"), titled("Øy"), titled("")});
    const struct {
        const char* title;
        int section;
    } cases[] = {{"A", 0}, {"Ø", 1}, {"B", -1}, {"#", -1}, {"", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(sections.sectionForTitle(QString::fromUtf8(c.title)), c.section) << c.title;
    // An unknown section, a row past the end and a negative section each give null, so a caller
    // with a stale index path gets no series instead of a crash.
    EXPECT_EQ(sections.seriesAt(5, 0), nullptr);
    EXPECT_EQ(sections.seriesAt(0, 3), nullptr);
    EXPECT_EQ(sections.seriesAt(-1, 0), nullptr);
    EXPECT_TRUE(sections.seriesInSection(9).isEmpty());
    EXPECT_EQ(QVRSeriesSections::titleForKey(QString()), QStringLiteral("…"));
    // The index titles come from a static function and do not depend on the series present, so a
    // letter can be touched that has no section.
    const QStringList index = QVRSeriesSections::indexTitles();
    EXPECT_EQ(index.first(), QStringLiteral("#"));
    EXPECT_EQ(index.mid(index.size() - 4), (QStringList{"Z", "Æ", "Ø", "Å"}));
}

namespace {

// Where a series tap leads: it keeps what the listing handed over.
class Details : public ViewController {
public:
    // The tap test recognises the screen by this name and reads the series from its "data"
    // property.
    Details() { setObjectName(QStringLiteral("details")); }
};

// Puts the listing into a navigation controller, which the details push and the navigation bar
// checks need. There is no manual clock here, so waits run in real time.
class Listing : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // The answers are in place before the controller exists. The window is not shown here,
        // which lets a test resize it or look at the busy overlay first.
        serveTitles(catalogue());
        board.registerScene(QStringLiteral("Listing"),
                            [](Storyboard&) { return new QVRProgramListingViewController; });
        board.registerScene(QStringLiteral("QVRDetailsViewController"),
                            [](Storyboard&) { return new Details; });
        // Pushed without animation, so the tap test does not have to sit through a transition.
        board.registerSegue(QVRProgramListingViewController::detailsSegue,
                            QStringLiteral("QVRDetailsViewController"),
                            StoryboardSegue::Kind::PushWithoutAnimation);
        screen = static_cast<QVRProgramListingViewController*>(
            board.instantiateViewController(QStringLiteral("Listing")));
        navigation = new NavigationController(screen);
        window.resize(1024, 768);
        window.setRootViewController(navigation);
    }

    void TearDown() override {
        // Releases the controllers and destroys those waiting for deletion while the base fixture
        // is still up.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CatalogueFixture::TearDown();
    }

    // Fifteen stems with three suffixes each make 45 titles: 15 sections of three rows. The index
    // test depends on C, Z and digits being absent.
    static QStringList catalogue() {
        QStringList titles;
        for (const char* stem : {"Alfa", "Berg", "Dag", "Fjord", "Hav", "Kyst", "Lys", "Natt",
                                 "Ord", "Sommer", "Tid", "Vinter", "Ærlig", "Øy", "Åsen"}) {
            for (const char* suffix : {"", " og venner", " i nord"})
                titles.append(QString::fromUtf8(stem) + QString::fromUtf8(suffix));
        }
        return titles;
    }

    // The titles are captured by value, so a temporary list may be passed. Calling it again is how
    // a test swaps the catalogue before a refresh; the position in the list becomes the series id.
    void serveTitles(const QStringList& titles) {
        serveList("/cms/series", int(titles.size()), [titles](int i) {
            return QJsonObject{{"seriesID", i}, {"seriesTitle", titles.at(i)}};
        });
    }

    // Waits for the sections first and the overlay second, since data may arrive while the overlay
    // is still up, and taps need it gone. The last event pass handles what the change left queued.
    void showAndLoad() {
        window.show();
        ASSERT_TRUE(waitFor([&] { return !screen->sections().isEmpty(); }));
        ASSERT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
        QCoreApplication::processEvents();
    }

    TableView& table() { return *screen->programsListingTableView(); }

    void touchIndex(const QString& title) {
        SectionIndexView* index = table().sectionIndexView();
        // indexOf gives -1 for a title the index lacks; the assertion stops the helper before that
        // is used to ask for a rectangle.
        const int at = int(index->titles().indexOf(title));
        ASSERT_GE(at, 0) << qPrintable(title);
        const QPoint point = index->rectForTitleAtIndex(at).center().toPoint();
        QTest::mousePress(index, Qt::LeftButton, {}, point);
        QTest::mouseRelease(index, Qt::LeftButton, {}, point);
        // The condition never holds, so this just runs the event loop for 400 ms, time for the
        // table to finish moving.
        waitFor([&] { return false; }, 400);
    }

    // Sections that have no header view at the moment fail the cast and are left out, so the
    // result depends on the scroll position.
    QStringList visibleHeaderTitles() {
        QStringList titles;
        for (int section = 0; section < table().numberOfSections(); ++section) {
            if (auto* header =
                    qobject_cast<QVRProgramListingHeader*>(table().headerViewForSection(section)))
                titles.append(header->titleLabel()->text());
        }
        return titles;
    }

    Storyboard board;
    Window window;
    // Neither pointer owns its controller; both are valid until TearDown() clears the window's
    // root.
    QVRProgramListingViewController* screen = nullptr;
    NavigationController* navigation = nullptr;
};

} // namespace

TEST_F(Listing, LoadsOnAppearanceIntoNorwegianSections) {
    // Shown here rather than through showAndLoad(), because the overlay must be checked before the
    // load has ended. The later call finds the window already visible and merely waits.
    window.show();
    EXPECT_NE(qobject_cast<QVRRefreshOverlayView*>(screen->presentedViewController()), nullptr)
        << "busy while the first load runs";
    showAndLoad();
    EXPECT_EQ(screen->sections().keys(), (QStringList{"A", "B", "D", "F", "H", "K", "L", "N", "O",
                                                      "S", "T", "V", "Æ", "Ø", "Å"}));
    EXPECT_EQ(table().numberOfRowsInSection(0), 3);
    auto* first = qobject_cast<QVRProgramListingCell*>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->seriesTitleLabel()->text(), QStringLiteral("Alfa"));
    EXPECT_EQ(screen->title(), LocalizedString(QStringLiteral("a_z")));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("listing/a-z-landscape")).isEmpty());

    // Appearing again with series loads nothing.
    const int asked = int(server.requestsTo("/cms/series").size());
    window.hide();
    window.show();
    spinEventLoop(50);
    EXPECT_EQ(int(server.requestsTo("/cms/series").size()), asked);
}

TEST_F(Listing, TheIndexJumpsToALetterAndALetterWithoutSeriesStaysPut) {
    window.resize(768, 1024);
    showAndLoad();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("listing/a-z-portrait")).isEmpty());

    touchIndex(QStringLiteral("K"));
    // K is the sixth key after A, B, D, F and H, hence section 5. A touch brings its header to the
    // top edge.
    EXPECT_NEAR(table().contentOffset().y(), table().rectForHeaderInSection(5).top(), 1.0);
    // Ø is near the end: the table goes as far as it can, with the Ø header in view.
    touchIndex(QStringLiteral("Ø"));
    const double atØ = table().contentOffset().y();
    // The furthest offset is the content height minus the table height. Two sections, Ø and Å, are
    // too short to fill the screen, so Ø cannot reach the top edge.
    EXPECT_NEAR(atØ, table().contentSize().height() - table().height(), 1.0);
    EXPECT_TRUE(visibleHeaderTitles().contains(QStringLiteral("Ø")));
    EXPECT_FALSE(
        Screenshot::save(window, QStringLiteral("listing/a-z-after-oe-portrait")).isEmpty());

    // The index offers these letters but the catalogue has no series for them. Starting from the
    // end of the list, a jump to a nearby section for C or # would show as a changed offset.
    for (const char* none : {"C", "#", "Z"}) {
        touchIndex(QString::fromLatin1(none));
        EXPECT_DOUBLE_EQ(table().contentOffset().y(), atØ) << none;
    }
    touchIndex(QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(table().contentOffset().y(), 0);
}

TEST_F(Listing, ATapOpensTheDetailsWithThatSeries) {
    showAndLoad();
    // Section 1 is B, sorted as "Berg", "Berg i nord", "Berg og venner", so row 2 is the third
    // title, although it was served second.
    TableViewCell* cell = table().cellForRowAtIndexPath({1, 2});
    ASSERT_NE(cell, nullptr);
    const QPoint centre = cell->rect().center();
    QTest::mousePress(cell, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != screen; }));
    ViewController* details = navigation->topViewController();
    EXPECT_EQ(details->objectName(), QStringLiteral("details"));
    // A missing property or one of another type converts to a null pointer, which the next
    // assertion catches.
    const auto handed = details->property("data").value<std::shared_ptr<QVRSeries>>();
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->seriesTitle(), QStringLiteral("Berg og venner"));
}

// The cases build on each other: the successful refresh leaves two sections, so the failing one
// has something to clear, and the final reload needs the empty state the failure leaves behind.
TEST_F(Listing, RefreshAndFailures) {
    showAndLoad();
    const struct {
        const char* name;
        FixtureServer::Response response; // status 200: the new catalogue
        bool succeeds;
    } cases[] = {
        {"pull to refresh replaces the sections", {}, true},
        {"a failing refresh clears the sections and ends the spinner",
         FixtureServer::Response::text("busy", 503), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.succeeds)
            serveTitles({"Zorro", "Øy"});
        else
            server.on("/cms/series", c.response);
        // handleRefresh() is called directly, without a pull, so the spinner is started by hand.
        // Its end is then the sign that the refresh is over, whether it succeeded or failed.
        table().refreshControl()->beginRefreshing();
        screen->handleRefresh();
        EXPECT_EQ(screen->presentedViewController(), nullptr) << "no overlay on a refresh";
        ASSERT_TRUE(waitFor([&] { return !table().refreshControl()->isRefreshing(); }));
        EXPECT_EQ(screen->statusView()->isHidden(), c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(screen->sections().keys(), (QStringList{"Z", "Ø"}));
        } else {
            EXPECT_TRUE(screen->sections().isEmpty());
            EXPECT_EQ(table().numberOfSections(), 0);
            EXPECT_TRUE(navigation->isNavigationBarHidden());
        }
    }

    // Coming back after the failure loads anew, with the overlay.
    serveTitles(catalogue());
    // Hiding and showing makes the screen appear again. With sections present that loads nothing,
    // but the failure has emptied them, so a full load with the overlay starts.
    window.hide();
    window.show();
    EXPECT_NE(screen->presentedViewController(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->sections().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
    EXPECT_TRUE(screen->statusView()->isHidden());
    EXPECT_EQ(screen->sections().sectionCount(), 15);
}
