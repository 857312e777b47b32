/*
 * Checks the table's layout, reuse of cells, scrolling, section index, selection, keyboard and
 * accessibility through its public calls and simulated input. Most tests fill a TableFixture, show
 * it, act on the table and compare offsets, rects and widgets with values worked out from 44 px
 * rows in a 440 px view. Offsets are in content coordinates while widget positions are relative to
 * the viewport, so the two agree only at offset 0. Animations and the highlight delay run on the
 * fixture's manual clock, which moves only when a test advances it.
 */
#include "platform/ui/TableView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SectionIndexView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include "tests/platform/ui/TableFixture.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Counts hidden cells too, so cells kept for reuse show up here, unlike in visibleCells().
QList<TableViewCell*> cellWidgets(const TableView& table) {
    return table.viewport()->findChildren<TableViewCell*>(Qt::FindDirectChildrenOnly);
}

QList<TableViewCell*> shownCellWidgets(const TableView& table) {
    QList<TableViewCell*> shown;
    for (TableViewCell* cell : cellWidgets(table)) {
        // isHidden() looks at the cell's own flag, not at whether its window is on screen.
        if (!cell->isHidden())
            shown.append(cell);
    }
    return shown;
}

} // namespace

// The total height is 88000 px, so the last offset is 87560. Reuse is proved from two sides: by
// the widgets alive at each step and by the fixture's counters at the end.
TEST(TableView, KeepsAScreenfulOfRowWidgetsWhileScrollingThroughTwoThousandRows) {
    TableFixture fixture;
    fixture.setCounts({2000});
    fixture.show();
    TableView& table = *fixture.table;
    EXPECT_EQ(table.contentSize().height(), 2000 * 44.0);
    // 440 px of 44 px rows: ten rows, eleven while one is cut at each edge.
    EXPECT_EQ(table.indexPathsForVisibleRows().size(), 10);

    const double last = table.contentSize().height() - table.height();
    // A step of 37 is less than a row, so no row is skipped, and it does not divide 44, so the
    // edges cut rows at changing places.
    for (double offset = 0; offset <= last; offset += 37) {
        table.setContentOffset({0, offset}, false);
        ASSERT_LE(table.visibleCells().size(), 11) << offset;
        // Eleven cells on screen and at most one spare.
        ASSERT_LE(cellWidgets(table).size(), 12) << offset;
        // A spare cell has to be hidden, or it would be drawn over the rows with its old text.
        ASSERT_EQ(shownCellWidgets(table).size(), table.visibleCells().size()) << offset;
    }
    // The loop stops at 87542, the last multiple of 37 that fits, so the true end is set here.
    table.setContentOffset({0, last}, false);
    fixture.expectRowsInPlace();
    EXPECT_EQ(table.indexPathsForVisibleRows().last(), (IndexPath{0, 1999}));
    EXPECT_LE(fixture.cellsMade, 12);
    // Each row was asked for once, when it came into view, not again at every step.
    EXPECT_LE(fixture.cellRequests, 2000 + 11);
}

// The view is 2000 px high, so all 189 px of content are visible at offset 0 and each header and
// footer that has a height must have a view.
TEST(TableView, PlacesHeadersRowsAndFootersByTheDelegatesHeights) {
    TableFixture fixture(TableView::Style::Grouped, {320, 2000});
    fixture.setCounts({2, 0, 3});
    fixture.customHeaders = true;
    fixture.footers = true;
    const double headers[] = {30, 0, 24};
    const double footers[] = {10, 0, 5};
    fixture.headerHeight = [&](int section) { return headers[section]; };
    fixture.footerHeight = [&](int section) { return footers[section]; };
    // Rows grow by 5 px: 20, 25, 30.
    fixture.rowHeight = [](const IndexPath& path) { return 20.0 + 5 * path.row; };
    fixture.show();
    TableView& table = *fixture.table;

    // Each rect starts where the one before it ends. Section 0 takes 30 + 20 + 25 + 10 = 85,
    // section 1 nothing, section 2 24 + 20 + 25 + 30 + 5 = 104, which makes 189. An empty section
    // still has rects, of zero height, at its place in the run.
    const struct {
        QRectF header;
        QList<QRectF> rows;
        QRectF footer;
    } expected[] = {
        {{0, 0, 320, 30}, {{0, 30, 320, 20}, {0, 50, 320, 25}}, {0, 75, 320, 10}},
        {{0, 85, 320, 0}, {}, {0, 85, 320, 0}},
        {{0, 85, 320, 24},
         {{0, 109, 320, 20}, {0, 129, 320, 25}, {0, 154, 320, 30}},
         {0, 184, 320, 5}},
    };
    for (int section = 0; section < 3; ++section) {
        const auto& e = expected[section];
        EXPECT_EQ(table.rectForHeaderInSection(section), e.header) << section;
        EXPECT_EQ(table.rectForFooterInSection(section), e.footer) << section;
        ASSERT_EQ(table.numberOfRowsInSection(section), e.rows.size());
        for (int row = 0; row < e.rows.size(); ++row)
            EXPECT_EQ(table.rectForRowAtIndexPath({section, row}), e.rows[row]) << section << row;
        // Zero heights get no view at all.
        QWidget* header = table.headerViewForSection(section);
        QWidget* footer = table.footerViewForSection(section);
        EXPECT_EQ(header != nullptr, e.header.height() > 0) << section;
        EXPECT_EQ(footer != nullptr, e.footer.height() > 0) << section;
        if (header) {
            // Nothing is scrolled, so content coordinates equal widget coordinates.
            EXPECT_EQ(header->geometry(), e.header.toRect()) << section;
        }
        if (footer) {
            EXPECT_EQ(footer->geometry(), e.footer.toRect()) << section;
        }
    }
    EXPECT_EQ(table.contentSize().height(), 189);
    fixture.expectRowsInPlace();
    // Row 1 of section 2 spans 129 to 154. The point at 80 below lies in the footer of section 0,
    // 75 to 85, which is no row.
    EXPECT_EQ(table.indexPathForRowAtPoint({5, 130}), (IndexPath{2, 1}));
    EXPECT_EQ(table.indexPathForRowAtPoint({5, 80}), std::nullopt);
    // Out of range: no place, no crash.
    EXPECT_TRUE(table.rectForRowAtIndexPath({1, 0}).isNull());
    // Sections run from 0 to 2, so 3 is the first one missing.
    EXPECT_TRUE(table.rectForHeaderInSection(3).isNull());
    EXPECT_TRUE(table.rectForRowAtIndexPath({-1, 0}).isNull());
}

TEST(TableView, PlainHeadersStayAtTheTopUntilTheirSectionEnds) {
    TableFixture fixture;
    fixture.setCounts({20, 20});
    fixture.headers = {"First", "Second"};
    fixture.show();
    TableView& table = *fixture.table;
    // The table's own header for titled sections, with the title.
    auto* header = qobject_cast<TableViewHeaderFooterView*>(table.headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textLabel()->text(), "First");
    EXPECT_EQ(header->height(), TableView::plainHeaderHeight);

    // A QRectF's bottom is its top plus its height, so this is also where section 1 begins.
    const double sectionEnd = table.rectForSection(0).bottom();
    // Well inside section 0, whose rows alone take 20 * 44 = 880 px, so its header is pinned to
    // the top.
    table.setContentOffset({0, 300}, false);
    ASSERT_NE(table.headerViewForSection(0), nullptr);
    EXPECT_EQ(table.headerViewForSection(0)->y(), 0);
    // Near its section's end the next header pushes it up.
    table.setContentOffset({0, sectionEnd - 10}, false);
    // QRect::bottom() is the last pixel inside, hence the + 1. Section 1 starts 10 px below the
    // view's top, and the pinned header must end exactly there, partly pushed out.
    EXPECT_EQ(table.headerViewForSection(0)->geometry().bottom() + 1, 10);
    EXPECT_EQ(table.headerViewForSection(1)->y(), 10);
    EXPECT_EQ(qobject_cast<TableViewHeaderFooterView*>(table.headerViewForSection(1))
                  ->textLabel()
                  ->text(),
              "Second");
}

// A touched title goes through the fixture's sectionForSectionIndexTitle, which looks it up in
// headers: "M" at index 3 is section 2, "C" at index 2 is section 1, while "B" and "Å" give -1.
TEST(TableView, SectionIndexJumpsToTheSectionOfTheTouchedTitle) {
    TableFixture fixture;
    fixture.setCounts({6, 6, 6, 6, 6});
    fixture.headers = {"A", "C", "M", "Z", "Ø"};
    fixture.indexTitles = {"A", "B", "C", "M", "Z", "Æ", "Ø", "Å"};
    fixture.show();
    TableView& table = *fixture.table;
    auto* index = table.findChild<SectionIndexView*>("sectionIndex");
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(index->isVisible());
    // QRect::right() is inclusive, so a column flush with the edge ends at width - 1.
    EXPECT_EQ(index->geometry().right(), table.width() - 1);
    // Rows leave the index its column.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->width(), table.width() - index->width());
    index->setTrackingBackgroundColor(Qt::darkGray);

    const auto titleCenter = [&](int i) {
        return index->rectForTitleAtIndex(i).center().toPoint();
    };
    // The press alone jumps, without waiting for the release.
    QTest::mousePress(index, Qt::LeftButton, {}, titleCenter(3));
    EXPECT_TRUE(index->isTracking());
    EXPECT_EQ(table.contentOffset().y(), table.rectForSection(2).top());
    // Dragging along the column follows the titles.
    QTest::mouseMove(index, titleCenter(2));
    EXPECT_EQ(table.contentOffset().y(), table.rectForSection(1).top());
    // A title no section has leaves the table where it is.
    QTest::mouseMove(index, titleCenter(1));
    EXPECT_EQ(table.contentOffset().y(), table.rectForSection(1).top());
    // Past the last title: the last, which has no section.
    QTest::mouseMove(index, {titleCenter(7).x(), index->height() - 1});
    EXPECT_EQ(table.contentOffset().y(), table.rectForSection(1).top());
    // The last sections cannot reach the top.
    QTest::mouseMove(index, titleCenter(6));
    // "Ø" is section 4, whose top lies beyond the furthest offset, so the jump is cut to content
    // height minus view height.
    EXPECT_EQ(table.contentOffset().y(), table.contentSize().height() - table.height());
    QTest::mouseRelease(index, Qt::LeftButton, {}, titleCenter(6));
    EXPECT_FALSE(index->isTracking());

    // A data source naming a section outside the table jumps nowhere.
    fixture.headers = {"A", "C", "M", "Z", "Ø", "Å"};
    // The table is not reloaded and still has five sections, while "Å" is now found at index 5,
    // one past the last. Starting from 0 makes any jump visible.
    table.setContentOffset({0, 0}, false);
    QTest::mouseClick(index, Qt::LeftButton, {}, titleCenter(7));
    EXPECT_EQ(table.contentOffset().y(), 0);

    // Without titles there is no index and rows take the whole width.
    fixture.indexTitles.clear();
    // Clearing the list changes only the fixture's answer; the reload makes the table ask for it
    // again.
    table.reloadData();
    EXPECT_FALSE(index->isVisible());
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->width(), table.width());
}

// A hundred rows make 4400 px, so the furthest offset, end, is 3960. Every target is cut to the
// range 0 to end.
TEST(TableView, ScrollsRectsAndRowsIntoView) {
    TableFixture fixture;
    fixture.setCounts({100});
    fixture.show();
    TableView& table = *fixture.table;
    const double end = table.contentSize().height() - table.height();

    // Scrolling moves no further than needed. In the second case the rect ends at 544, and 544 -
    // 440 = 104 brings its bottom to the view's bottom.
    const struct {
        double from;
        QRectF rect;
        double to;
    } rects[] = {
        {0, {0, 100, 10, 10}, 0},       // visible already
        {0, {0, 500, 10, 44}, 104},     // below: its bottom at the view's bottom
        {400, {0, 100, 10, 10}, 100},   // above: its top at the view's top
        {0, {0, 4400, 1, 440}, end},    // past the end (the accordion's rect): the end
        {0, {0, 1000, 10, 1000}, 1000}, // taller than the view: its top
    };
    for (const auto& c : rects) {
        // Each case starts from its own offset, so none depends on the one before.
        table.setContentOffset({0, c.from}, false);
        table.scrollRectToVisible(c.rect, false);
        EXPECT_EQ(table.contentOffset().y(), c.to) << c.rect.y();
    }

    // Animated: on the clock, ending where it should.
    table.setContentOffset({0, 0}, false);
    // The rect lies wholly below the content, so the target is cut to end.
    table.scrollRectToVisible({0, table.contentSize().height(), 1, double(table.height())}, true);
    fixture.time.advance(0.1);
    // After 0.1 s the offset must be strictly between start and end, which shows that the scroll
    // neither jumps nor waits.
    EXPECT_GT(table.contentOffset().y(), 0);
    EXPECT_LT(table.contentOffset().y(), end);
    fixture.time.advance(0.5);
    EXPECT_EQ(table.contentOffset().y(), end);
    fixture.expectRowsInPlace();

    using Position = TableView::ScrollPosition;
    // Row 50 spans 2200 to 2244, so Bottom gives 2244 - 440 = 1804, and Middle puts its centre 220
    // px below the view's top. None scrolls only if needed: row 12, at 528 to 572, gives 132 from
    // above and 528 from below. Top for row 99 would be 4356 and is cut to end; Bottom for row 0
    // would be -396 and is cut to 0.
    const struct {
        double from;
        int row;
        Position position;
        double to;
    } rows[] = {
        {0, 50, Position::Top, 2200},    {0, 50, Position::Middle, 2200 + 22 - 220},
        {0, 50, Position::Bottom, 1804}, {0, 5, Position::None, 0},
        {0, 12, Position::None, 132},    {2000, 12, Position::None, 528},
        {0, 99, Position::Top, end},     {0, 0, Position::Bottom, 0},
    };
    for (const auto& c : rows) {
        table.setContentOffset({0, c.from}, false);
        table.scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table.contentOffset().y(), c.to) << c.row << " " << int(c.position);
    }
    // Rows it does not have scroll nowhere.
    table.setContentOffset({0, 300}, false);
    // Row 100 is one past the last; the next two calls name a section the table lacks and a
    // negative path.
    table.scrollToRowAtIndexPath({0, 100}, Position::Top, false);
    table.scrollToRowAtIndexPath({1, 0}, Position::Top, false);
    table.scrollToRowAtIndexPath({-1, -1}, Position::Top, false);
    EXPECT_EQ(table.contentOffset().y(), 300);
}

TEST(TableView, WheelScrollsWithinTheContent) {
    TableFixture fixture;
    fixture.setCounts({30});
    fixture.show();
    TableView& table = *fixture.table;
    // One notch is 120 units of angle delta, and a negative count scrolls down. sendEvent()
    // delivers at once, so the offset can be read right after the call.
    const auto wheel = [&](int notches) {
        QWheelEvent event({100, 100}, table.viewport()->mapToGlobal(QPointF(100, 100)), {},
                          {0, 120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table.viewport(), &event);
    };
    wheel(-2);
    // Two notches move 120 px, so one moves 60.
    EXPECT_EQ(table.contentOffset().y(), 120);
    wheel(1);
    EXPECT_EQ(table.contentOffset().y(), 60);
    wheel(5);
    EXPECT_EQ(table.contentOffset().y(), 0);
    wheel(-100);
    // A hundred notches would go 6000 px; the content ends the scroll at 1320 - 440 = 880.
    EXPECT_EQ(table.contentOffset().y(), 30 * 44 - 440);
    fixture.expectRowsInPlace();
}

TEST(TableView, TapSelectsARowAndTellsTheDelegate) {
    TableFixture fixture;
    fixture.setCounts({5, 20});
    fixture.show();
    TableView& table = *fixture.table;
    // Found by the name the fixture gives each cell. Both this row and 1.0 are among the ten on
    // screen at offset 0.
    auto* cell = table.findChild<TableViewCell*>("cell-0-2");
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(fixture.selected, QList<IndexPath>({{0, 2}}));
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());

    auto* other = table.findChild<TableViewCell*>("cell-1-0");
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other, Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(fixture.selected, QList<IndexPath>({{0, 2}, {1, 0}}));
    // Tapping another row reports the old one as deselected as well as the new one as selected.
    EXPECT_EQ(fixture.deselected, QList<IndexPath>({{0, 2}}));
    EXPECT_FALSE(cell->isSelected());
    EXPECT_TRUE(other->isSelected());

    // A reused cell carries no selection to another row.
    table.setContentOffset({0, table.contentSize().height()}, false);
    // The 25 rows are 1100 px high, so the offset is cut to 660 and rows 1.10 to 1.19 show. The
    // selected row 1.0 is out of view, so no visible cell may look selected, including one that
    // served row 1.0 before.
    for (TableViewCell* visible : table.visibleCells())
        EXPECT_EQ(visible->isSelected(), (table.indexPathForCell(visible) == IndexPath{1, 0}));

    // From code: selected without a word to the delegate; a row it lacks clears the selection.
    table.selectRowAtIndexPath(IndexPath{0, 1}, false, TableView::ScrollPosition::None);
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 1}));
    // There is no section 7.
    table.selectRowAtIndexPath(IndexPath{7, 1}, false, TableView::ScrollPosition::None);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    // Still the two taps from above, so neither call from code reached the delegate.
    EXPECT_EQ(fixture.selected.size(), 2);

    table.setAllowsSelection(false);
    table.setContentOffset({0, 0}, false);
    // The cell is looked up again after scrolling, since cells fetched earlier may by now serve
    // other rows.
    QTest::mouseClick(table.cellForRowAtIndexPath({0, 3}), Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(fixture.selected.size(), 2);
}

TEST(TableView, KeyboardMovesTheCurrentRowAndReturnSelectsIt) {
    TableFixture fixture;
    fixture.setCounts({2, 0, 30});
    fixture.show();
    TableView& table = *fixture.table;
    // A widget has keyboard focus only while its window is active, so the window must be active
    // before hasFocus() and the key events can work.
    QApplication::setActiveWindow(fixture.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    table.setFocus();
    ASSERT_TRUE(table.hasFocus());

    // With no current row yet, Down goes to the first row.
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndexPath(), (IndexPath{0, 0}));
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 0})->isHighlighted());
    QTest::keyClick(&table, Qt::Key_Down);
    QTest::keyClick(&table, Qt::Key_Down);
    // Over the empty section.
    EXPECT_EQ(table.currentIndexPath(), (IndexPath{2, 0}));
    EXPECT_FALSE(table.cellForRowAtIndexPath({0, 0})->isHighlighted());
    QTest::keyClick(&table, Qt::Key_Up);
    EXPECT_EQ(table.currentIndexPath(), (IndexPath{0, 1}));
    // Up and Down only move the highlight; Return selects the current row and tells the delegate,
    // as a tap does.
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(fixture.selected, QList<IndexPath>({{0, 1}}));
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 1})->isSelected());

    // The current row is kept in view.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&table, Qt::Key_Down);
    const IndexPath current = *table.currentIndexPath();
    // The first of the twenty steps goes from 0.1 to 2.0, the other nineteen on to 2.19.
    EXPECT_EQ(current, (IndexPath{2, 19}));
    const QRectF row = table.rectForRowAtIndexPath(current);
    // Moving down scrolls just far enough to show the row at the bottom edge: 2.19 is the 22nd row
    // and ends at 968, which gives an offset of 528.
    EXPECT_EQ(row.bottom(), table.contentOffset().y() + table.height());
    ASSERT_NE(table.cellForRowAtIndexPath(current), nullptr);
    EXPECT_TRUE(table.cellForRowAtIndexPath(current)->isHighlighted());
    // At the ends it stays.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&table, Qt::Key_Down);
    // Ten steps reach 2.29, the last row, and the other ten change nothing.
    EXPECT_EQ(table.currentIndexPath(), (IndexPath{2, 29}));
}

TEST(TableView, CellsAreNamedForAssistiveTechnologyByTheirTexts) {
    TableFixture fixture;
    fixture.setCounts({3});
    fixture.show();
    TableView& table = *fixture.table;
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->accessibleName(), "0.1");

    // This cell is never shown, so its labels must be judged by their own hidden flag; isVisible()
    // would be false for both.
    TableViewCell cell;
    auto* title = new Label("Title", &cell);
    new Label("Subtitle", &cell);
    EXPECT_EQ(cell.accessibilityLabel(), "Title, Subtitle");
    // A hidden label drops out together with its separator.
    title->hide();
    EXPECT_EQ(cell.accessibilityLabel(), "Subtitle");
}

TEST(TableView, HeaderViewsReportTapsButNotDrags) {
    TableFixture fixture;
    fixture.setCounts({3, 3});
    fixture.customHeaders = true;
    fixture.headerHeight = [](int) { return 40.0; };
    fixture.show();
    TableView& table = *fixture.table;
    auto* header = qobject_cast<TableViewHeaderFooterView*>(table.headerViewForSection(1));
    ASSERT_NE(header, nullptr);
    QSignalSpy taps(header, &TableViewHeaderFooterView::tapped);
    // The header is 40 px high, so this point is well inside.
    QTest::mouseClick(header, Qt::LeftButton, {}, {30, 20});
    EXPECT_EQ(taps.count(), 1);

    QTest::mousePress(header, Qt::LeftButton, {}, {30, 20});
    // Both moves and the release stay inside the header, so only the distance moved can keep this
    // from being a tap.
    QTest::mouseMove(header, {30, 38});
    QTest::mouseMove(header, {80, 38});
    QTest::mouseRelease(header, Qt::LeftButton, {}, {80, 38});
    EXPECT_EQ(taps.count(), 1);
    // Released outside: no tap either.
    QTest::mousePress(header, Qt::LeftButton, {}, {30, 20});
    // At y 80 the release is below the header's 40 px.
    QTest::mouseRelease(header, Qt::LeftButton, {}, {30, 80});
    EXPECT_EQ(taps.count(), 1);
}

TEST(TableView, ShowsNothingOnceItsDataSourceIsGone) {
    auto fixture = std::make_unique<TableFixture>();
    fixture->setCounts({10});
    fixture->show();
    QWidget window;
    TableView* table = fixture->table;
    // Must come before the reset: the fixture deletes its window with all its children, and the
    // new parent keeps the table alive beyond that.
    table->setParent(&window);
    fixture.reset();
    // Would call into the destroyed fixture if the table still held it; with both pointers null
    // the reload leaves an empty table.
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().isEmpty());
    EXPECT_EQ(table->dataSource(), nullptr);
    EXPECT_EQ(table->delegate(), nullptr);
}

TEST(TableView, AHeldRowLightsUpAfterAMomentAndGoesOutOnRelease) {
    TableFixture fixture;
    fixture.setCounts({5});
    fixture.show();
    TableViewCell* cell = fixture.table->cellForRowAtIndexPath({0, 1});
    QTest::mousePress(cell, Qt::LeftButton, {}, {20, 20});
    // The press alone does not highlight. The delay runs on the manual clock, so this cannot fail
    // on a slow machine.
    EXPECT_FALSE(cell->isHighlighted());
    fixture.time.advance(0.1);
    EXPECT_TRUE(cell->isHighlighted());
    QTest::mouseRelease(cell, Qt::LeftButton, {}, {20, 20});
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_TRUE(cell->isSelected());
    // Released outside: no selection.
    TableViewCell* other = fixture.table->cellForRowAtIndexPath({0, 3});
    QTest::mousePress(other, Qt::LeftButton, {}, {20, 20});
    // The cell is 44 px high, so y 200 is outside it, and the list of selected rows must stay as
    // the first tap left it.
    QTest::mouseRelease(other, Qt::LeftButton, {}, {20, 200});
    EXPECT_EQ(fixture.selected, QList<IndexPath>({{0, 1}}));
}

TEST(TableViewCell, ShowsItsSelectionOverItsBackground) {
    // The selection colour is white at alpha 51, a fifth of full. Over red it adds 0.2 * 255 = 51
    // to green and blue, which gives 255, 51, 51. An opaque blue view of its own takes the place
    // of that tint but shows only while selected, and style None shows neither selection nor
    // highlight.
    const QColor background(Qt::red);
    const struct {
        TableViewCell::SelectionStyle style;
        bool ownSelectedView;
        bool selected;
        bool highlighted;
        QColor seen;
    } cases[] = {
        {TableViewCell::SelectionStyle::Default, false, false, false, background},
        {TableViewCell::SelectionStyle::Default, false, true, false, QColor(255, 51, 51)},
        {TableViewCell::SelectionStyle::Default, false, false, true, QColor(255, 51, 51)},
        {TableViewCell::SelectionStyle::None, false, true, true, background},
        {TableViewCell::SelectionStyle::Default, true, true, false, QColor(Qt::blue)},
        {TableViewCell::SelectionStyle::Default, true, false, false, background},
    };
    for (const auto& c : cases) {
        // A new cell for each case, so no state carries over.
        TableViewCell cell;
        cell.resize(100, 40);
        auto* backgroundView = new View;
        backgroundView->setBackgroundColor(background);
        cell.setBackgroundView(backgroundView);
        cell.setSelectionColor(QColor(255, 255, 255, 51));
        if (c.ownSelectedView) {
            auto* selected = new View;
            selected->setBackgroundColor(Qt::blue);
            cell.setSelectedBackgroundView(selected);
        }
        cell.setSelectionStyle(c.style);
        // Views added later stay above the backgrounds.
        auto* label = new Label("row", &cell);
        label->setGeometry(0, 0, 10, 10);
        // Set after the label is added, so a selection background that appears now must still go
        // beneath it.
        cell.setSelected(c.selected);
        cell.setHighlighted(c.highlighted);
        const QImage drawn = cell.grab().toImage();
        // The point is outside the 10 by 10 label, so only the backgrounds are sampled.
        EXPECT_EQ(drawn.pixelColor(60, 30), c.seen)
            << int(c.style) << c.ownSelectedView << c.selected << c.highlighted;
        // childAt() gives the topmost child at a point, so a background stacked over the label
        // would be returned instead.
        EXPECT_EQ(cell.childAt(5, 5), label);
    }
}
