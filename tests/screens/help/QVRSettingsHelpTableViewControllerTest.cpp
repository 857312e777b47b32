/*
 * Tests the help screen from the parsing of one question up to the finished table. Parsing and
 * heights are checked as plain functions; the rest loads a generated document from the fixture
 * server and taps the section headers as a user would. Section 0 is a spacer, so question n is
 * section n. The questions and their open state are kept outside the screen, so a new screen can
 * show them without loading, and a test that needs a fresh load has to empty that list first. An
 * update of the table is animated, so the tests mostly call settle() between a tap and the checks.
 */
#include "screens/help/QVRSettingsHelpTableViewController.h"
#include "screens/help/QVRHelpCell.h"
#include "screens/help/QVRHelpHeaderView.h"
#include "screens/help/QVRHelpInfo.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "screens/views/QVRErrorView.h"

#include "tests/core/CatalogueFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QTest>

// The number of keys in the item limits which paragraphs are looked for. With three keys,
// answerpara1 and answerpara2 are tried and answerpara3 is not reached, so "c" is lost. With four
// keys the lookup goes up to 3, and a missing answerpara1 is passed over: "b" is still found.
TEST(HelpInfo, ParagraphsAreLookedUpBelowTheItemsKeyCount) {
    const struct {
        const char* name;
        QVariantMap item;
        QStringList rows;
    } cases[] = {
        {"three paragraphs",
         {{"question", "Q"}, {"answerpara1", "a"}, {"answerpara2", "b"}, {"answerpara3", "c"}},
         {"a", "b", "c"}},
        {"a gap ends the lookup early",
         {{"question", "Q"}, {"answerpara1", "a"}, {"answerpara3", "c"}},
         {"a"}},
        {"a question alone", {{"question", "Q"}}, {}},
        {"other keys raise the count",
         {{"question", "Q"}, {"answerpara2", "b"}, {"x", 1}, {"y", 2}},
         {"b"}},
    };
    for (const auto& c : cases) {
        const QVRHelpInfo info = QVRHelpInfo::fromItem(c.item);
        EXPECT_EQ(info.sectionRows, c.rows) << c.name;
        EXPECT_EQ(info.sectionTitle, QStringLiteral("Q"));
        EXPECT_EQ(info.openTitle, QStringLiteral("settings_arrow_down"));
        EXPECT_EQ(info.closeTitle, QStringLiteral("settings_arrow_up"));
    }
    const QVRHelpInfo spacer = QVRHelpInfo::spacer();
    EXPECT_TRUE(spacer.sectionTitle.isEmpty());
    EXPECT_TRUE(spacer.sectionRows.isEmpty());
    EXPECT_EQ(spacer.openTitle, QStringLiteral("bg_main-Portrait"));
}

// Text heights depend on the fonts of the machine, so apart from the least height of 56 and the
// zero for an empty paragraph the checks compare heights with each other.
TEST(HelpHeights, ShortQuestionsGetTheLeastHeightLongOnesTheirTextAndAMargin) {
    using Screen = QVRSettingsHelpTableViewController;
    EXPECT_EQ(Screen::headerHeightForQuestion({}, 600), 56);
    EXPECT_EQ(Screen::headerHeightForQuestion(QStringLiteral("Short?"), 600), 56);
    // 241 characters, enough to wrap at a width of 600 and to need more lines at 300.
    const QString longQuestion = QStringLiteral("Why ").repeated(60) + QStringLiteral("?");
    const double tall = Screen::headerHeightForQuestion(longQuestion, 600);
    EXPECT_GT(tall, 56);
    EXPECT_GT(Screen::headerHeightForQuestion(longQuestion, 300), tall) << "narrower: taller";
    // An empty paragraph takes no room at all, whereas an empty question still gets the least
    // height.
    EXPECT_EQ(Screen::rowHeightForParagraph({}, 600), 0);
    EXPECT_GT(Screen::rowHeightForParagraph(QStringLiteral("Line one\nline two"), 600),
              Screen::rowHeightForParagraph(QStringLiteral("Line one"), 600));
}

namespace {

QByteArray helpDocument() {
    QJsonArray items;
    for (int i = 1; i <= 6; ++i) {
        QJsonObject item{{"question", QStringLiteral("Question %1?").arg(i)}};
        // Gives questions 1 to 6 two, three, one, two, three and one paragraphs. The row counts
        // expected in the tests come from this.
        for (int p = 1; p <= (i % 3) + 1; ++p)
            item.insert(QStringLiteral("answerpara%1").arg(p),
                        QStringLiteral("Answer %1, paragraph %2: æøå ÆØÅ.").arg(i).arg(p));
        items.append(item);
    }
    // The seventh question has no paragraphs, for the case of a section that opens without rows.
    items.append(QJsonObject{{"question", "No answer yet?"}});
    return QJsonDocument(QJsonObject{{"helpText", items}}).toJson();
}

// Loads the help through the same configuration as the app: the address is helpURL followed by
// helpPath, so the slash at the end of helpURL is needed to match the route.
class Help : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        serveConfiguration(server.baseURL(), {{"helpURL", server.baseURL() + "/help/"},
                                              {"helpPath", "helptext.json"}});
        server.on("/help/helptext.json", FixtureServer::Response::json(helpDocument()));
        window.resize(1024, 768);
    }

    void TearDown() override {
        // The screen is taken out and its postponed deletion carried out while the fixture's
        // server still exists.
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CatalogueFixture::TearDown();
    }

    // A new screen each time, as each visit of the menu's segue makes one.
    void open() {
        screen = new QVRSettingsHelpTableViewController;
        window.setRootViewController(new NavigationController(screen));
        window.show();
    }

    // Waits in the order things happen: sections in the table, the overlay gone, the last update
    // at rest. A failed ASSERT leaves this helper and not the test that called it.
    void openAndLoad() {
        open();
        ASSERT_TRUE(waitFor([&] { return table().numberOfSections() > 0; }));
        ASSERT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
        settle();
    }

    void settle() {
        // The result is dropped: an animation still running at the limit is noticed by the checks
        // that follow, not here.
        waitFor([&] { return !table().isAnimatingUpdate(); }, 2000);
    }

    TableView& table() { return *screen->tableView(); }

    // Null when the table hands out no header view for the section, which is why tap() scrolls to
    // it first and the accordion test skips such sections.
    QVRHelpHeaderView* header(int section) {
        return qobject_cast<QVRHelpHeaderView*>(table().headerViewForSection(section));
    }

    // Does not wait for the update it sets off, so a test can tap again in the middle of an
    // animation. The mouse events go to the header view itself, at a point on its arrow.
    void tap(int section) {
        table().scrollRectToVisible(table().rectForHeaderInSection(section), false);
        QCoreApplication::processEvents();
        QVRHelpHeaderView* view = header(section);
        ASSERT_NE(view, nullptr) << section;
        // On the arrow: the whole header answers.
        const QPoint at = view->disclosureButton()->geometry().center();
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }

    // The rows the table shows per section, and the open flags the settings keep.
    QList<int> shownRows() {
        QList<int> rows;
        for (int section = 0; section < table().numberOfSections(); ++section)
            rows.append(table().numberOfRowsInSection(section));
        return rows;
    }
    static QList<int> openSections() {
        QList<int> open;
        const auto infos = QVRSettingsHelpTableViewController::sectionInfos();
        for (int section = 0; section < infos.size(); ++section) {
            if (infos.at(section)->isOpen())
                open.append(section);
        }
        return open;
    }

    Window window;
    // Not owned here: the screen goes with the window's root controller. Once the root is cleared,
    // the pointer must not be used until open() has set it again.
    QVRSettingsHelpTableViewController* screen = nullptr;
};

} // namespace

TEST_F(Help, LoadsTheQuestionsBelowASpacer) {
    openAndLoad();
    // The spacer and seven questions. They start closed, so each section reports 0 rows.
    ASSERT_EQ(table().numberOfSections(), 8);
    EXPECT_EQ(shownRows(), QList<int>(8, 0));
    EXPECT_EQ(screen->heightForHeaderInSection(table(), 0), 44);
    EXPECT_EQ(screen->heightForFooterInSection(table(), 0), 1);
    EXPECT_EQ(header(1)->titleLabel()->text(), QStringLiteral("Question 1?"));
    EXPECT_EQ(screen->openSectionIndex(), QVRSettingsHelpTableViewController::NotFound);
    EXPECT_TRUE(screen->statusView()->isHidden());
    EXPECT_LE(server.requestsTo("/help/helptext.json").size(), 2)
        << "the view's load and its appearance's, at most";
    // Question 2 has three paragraphs, and their heights are known although the section is still
    // closed.
    EXPECT_EQ(QVRSettingsHelpTableViewController::sectionInfos().at(2)->rowHeights(),
              (QList<double>{32, 32, 32}));
}

TEST_F(Help, TheAccordionKeepsOneQuestionOpen) {
    openAndLoad();
    // The steps build on one another: each starts with the section open that the step before left.
    // Tapping 3 while 5 is open removes rows below and adds rows above in one update, and the step
    // after does the reverse.
    const struct {
        const char* name;
        int tapped;
        QList<int> open;
    } steps[] = {
        {"the spacer does nothing", 0, {}},
        {"a question opens", 5, {5}},
        {"an earlier one opens above it and closes it", 3, {3}},
        {"a later one", 5, {5}},
        {"the open one closes", 5, {}},
        {"one without paragraphs opens with no rows", 7, {7}},
        {"and another after it", 1, {1}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        tap(step.tapped);
        settle();
        EXPECT_EQ(openSections(), step.open);
        // Rows are expected in the open section and nowhere else: three for section 5, one for
        // section 3, two for section 1, and none for section 7 even when it is open.
        QList<int> expected(8, 0);
        for (int section : step.open)
            expected[section] =
                QVRSettingsHelpTableViewController::sectionInfos().at(section)->numberOfRows();
        EXPECT_EQ(shownRows(), expected);
        EXPECT_EQ(screen->openSectionIndex(), step.open.isEmpty()
                                                  ? QVRSettingsHelpTableViewController::NotFound
                                                  : step.open.first());
        // Starts at 1 because the spacer has no arrow to check.
        for (int section = 1; section < table().numberOfSections(); ++section) {
            if (QVRHelpHeaderView* view = header(section))
                EXPECT_EQ(view->disclosureButton()->isSelected(), step.open.contains(section))
                    << section;
        }
    }
    // The last step left section 1 open, so its first paragraph has a cell.
    auto* cell = qobject_cast<QVRHelpCell*>(table().cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->sectionRowTextLabel()->text(),
              QStringLiteral("Answer 1, paragraph 1: æøå ÆØÅ."));
    // The footer below an open question is 45 high, below a closed one 1.
    EXPECT_EQ(screen->heightForFooterInSection(table(), 1), 45);
    EXPECT_EQ(screen->heightForFooterInSection(table(), 2), 1);
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("help/help-open-landscape")).isEmpty());
    window.resize(768, 1024);
    settle();
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("help/help-open-portrait")).isEmpty());
}

TEST_F(Help, TapsWhileAnUpdateAnimatesStayConsistent) {
    openAndLoad();
    // No settle() between the taps. Section 2 opens, 4 takes over, 2 takes over again and is
    // closed by its second tap, then 6 opens and finally 1, whose two paragraphs are the rows left
    // in the end.
    for (int section : {2, 4, 2, 2, 6, 1}) {
        tap(section);
    }
    settle();
    EXPECT_EQ(openSections(), QList<int>{1});
    EXPECT_EQ(table().numberOfRowsInSection(1), 2);
    for (int section = 2; section < table().numberOfSections(); ++section)
        EXPECT_EQ(table().numberOfRowsInSection(section), 0) << section;
}

TEST_F(Help, OpeningTheLastQuestionScrollsToTheEnd) {
    // Low enough that the content is taller than the table; otherwise there would be nothing to
    // scroll.
    window.resize(1024, 400);
    openAndLoad();
    tap(7);
    settle();
    // A condition that is never met turns the wait into a plain pause, which lets the scrolling
    // come to rest.
    waitFor([] { return false; }, 400);
    EXPECT_NEAR(table().contentOffset().y(), table().contentSize().height() - table().height(),
                1.0);
}

TEST_F(Help, AComingBackShowsTheSameQuestionOpenWithoutARequest) {
    openAndLoad();
    tap(2);
    settle();
    // Clearing the root and running the postponed deletion ends the first screen for good, so what
    // the second one shows must come from the kept list.
    window.setRootViewController(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Counted after the first screen is gone, so that requests of its own do not blur the
    // comparison.
    const qsizetype asked = server.requestsTo("/help/helptext.json").size();
    openAndLoad();
    EXPECT_EQ(server.requestsTo("/help/helptext.json").size(), asked);
    EXPECT_EQ(table().numberOfRowsInSection(2), 3);
    // The header view may come a little after the sections. The result needs no check here, as the
    // next line stops the test if it is still missing.
    waitFor([&] { return header(2) != nullptr; }, 1000);
    ASSERT_NE(header(2), nullptr);
    EXPECT_TRUE(header(2)->disclosureButton()->isSelected());
    EXPECT_EQ(screen->openSectionIndex(), 2);
    // The new screen must know which question it found open: if it did not, section 2 would stay
    // open beside section 4.
    tap(4);
    settle();
    EXPECT_EQ(openSections(), QList<int>{4});
    EXPECT_EQ(table().numberOfRowsInSection(2), 0);
}

TEST_F(Help, FailedLoadsShowTheStatusAndEndTheOverlay) {
    // The first answer fails as a request. The others arrive properly but do not have the shape of
    // an object with a list under helpText, and must end in the same state.
    const struct {
        const char* name;
        FixtureServer::Response response;
    } cases[] = {
        {"server error", FixtureServer::Response::text("busy", 503)},
        {"no helpText", FixtureServer::Response::json(R"({"other": []})")},
        {"helpText of the wrong shape", FixtureServer::Response::json(R"({"helpText": "x"})")},
        {"an array, not an object", FixtureServer::Response::json("[1, 2]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before open(), since a kept list would be shown without a request and the answer
        // of this case would never be fetched.
        QVRSettingsManager::sharedInstance()->setHelpSectionInfoArray({});
        server.on("/help/helptext.json", c.response);
        open();
        ASSERT_TRUE(waitFor([&] { return !screen->statusView()->isHidden(); }));
        ASSERT_TRUE(waitFor([&] { return !screen->presentedViewController(); }));
        EXPECT_TRUE(QVRSettingsHelpTableViewController::sectionInfos().isEmpty());
        EXPECT_EQ(table().numberOfSections(), 0);
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A later visit loads anew.
    server.on("/help/helptext.json", FixtureServer::Response::json(helpDocument()));
    openAndLoad();
    EXPECT_EQ(table().numberOfSections(), 8);
    EXPECT_TRUE(screen->statusView()->isHidden());
}

TEST_F(Help, AQuestionReachedByTabShowsItsRingAndATapDoesNot) {
    openAndLoad();
    window.activateWindow();
    // Qt gives the keyboard focus to a widget only in the active window, so the test cannot go on
    // before the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto ringShown = [&](int section) {
        // The ring is found by its object name. A header that has no ring counts as not showing
        // one.
        const auto* ring = header(section)->findChild<QWidget*>(QStringLiteral("focusRing"));
        return ring && ring->isVisible();
    };
    // The reason passed with the focus is what sets the two cases apart: both headers get the
    // focus, but just the one reached by Tab shows its ring.
    header(2)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ringShown(2));
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("help/help-focused")).isEmpty());
    header(3)->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(ringShown(2)) << "the ring leaves with the focus";
    EXPECT_FALSE(ringShown(3)) << "a tap shows where it is by itself";
}
