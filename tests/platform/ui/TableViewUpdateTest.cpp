/*
 * Drives row insertions and deletions through a table view and checks the table at the start,
 * part-way through and at the end of the animation. The fixture's rows are the data source: a test
 * changes them first and then tells the table, which compares the counts it knew with those it now
 * finds. Time moves when the test advances the fixture's clock, so a half-finished slide can be
 * examined. Once the clock has passed the end, expectSettled compares the screen with the
 * fixture's rows. The last test works on TableUpdate alone, which checks an update and maps old
 * rows to new ones without a view.
 */
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableUpdate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include "tests/platform/ui/TableFixture.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using RowAnimation = TableViewRowAnimation;

// What the table shows: each visible row's text and place, and nothing else on screen.
void expectSettled(const TableFixture& fixture) {
    const TableView& table = *fixture.table;
    EXPECT_FALSE(table.isAnimatingUpdate());
    // ASSERT leaves this helper alone, not the test that called it. It stops here because the row
    // checks below make no sense with a different number of sections.
    ASSERT_EQ(table.numberOfSections(), int(fixture.rows.size()));
    int shown = 0;
    // The search takes in hidden cells too, so they are left out of the count. A deleted row's
    // cell still showing after its fade makes the count larger than visibleCells().
    for (TableViewCell* cell : table.viewport()->findChildren<TableViewCell*>())
        shown += cell->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, table.visibleCells().size());
    fixture.expectRowsInPlace();
}

// The state a refused update must leave as it was. Cells are compared by address as well as by
// geometry, so a row that got another cell in the same place counts as a change.
struct Snapshot {
    std::map<IndexPath, std::pair<const QWidget*, QRect>> cells;
    std::vector<int> counts;
    double offset;
    bool operator==(const Snapshot&) const = default;
};

// Reads everything from the table and nothing from the data source, so the counts are those the
// table believes in, even after the source has changed.
Snapshot snapshot(const TableView& table) {
    Snapshot s;
    for (const IndexPath& path : table.indexPathsForVisibleRows()) {
        const TableViewCell* cell = table.cellForRowAtIndexPath(path);
        s.cells[path] = {cell, cell->geometry()};
    }
    for (int section = 0; section < table.numberOfSections(); ++section)
        s.counts.push_back(table.numberOfRowsInSection(section));
    s.offset = table.contentOffset().y();
    return s;
}

} // namespace

// Each animation gets a fresh fixture. In the table, shift is how far from its final place a new
// row starts and alpha is its opacity at that moment: Top starts one row height, 44, above its
// place, Left starts 320 to the left, and None is in place and opaque at once.
TEST(TableViewUpdate, InsertedRowsComeInAsAskedAndEndInTheirPlaces) {
    const struct {
        RowAnimation animation;
        QPoint shift;
        double alpha;
    } cases[] = {
        {RowAnimation::Top, {0, -44}, 0},   {RowAnimation::Bottom, {0, 44}, 0},
        {RowAnimation::Left, {-320, 0}, 0}, {RowAnimation::Right, {320, 0}, 0},
        {RowAnimation::Fade, {0, 0}, 0},    {RowAnimation::Automatic, {0, 0}, 0},
        {RowAnimation::None, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        TableFixture fixture;
        fixture.setCounts({5});
        fixture.show();
        TableView& table = *fixture.table;
        // Taken by value before the update, because the same row is later compared with where it
        // stood.
        const QRect movedFrom = table.cellForRowAtIndexPath({0, 1})->geometry();
        // Insertions are numbered by where the rows end up: 0.0, new 1, new 2, 0.1 and so on. The
        // paths given to the table are therefore 1 and 2, and the old row 1 is found at 3.
        fixture.rows[0].insert(1, "new 1");
        fixture.rows[0].insert(2, "new 2");
        const Error error = table.insertRowsAtIndexPaths({{0, 1}, {0, 2}}, c.animation);
        ASSERT_FALSE(error) << error.localizedDescription().toStdString();
        EXPECT_EQ(table.numberOfRowsInSection(0), 7);
        // With None the new rows don't move, yet the update still animates, since the old rows
        // have to slide down to make room.
        ASSERT_TRUE(table.isAnimatingUpdate());

        // At the start: new rows at their way in, old ones where they were.
        TableViewCell* inserted = table.cellForRowAtIndexPath({0, 1});
        // Lookups go by the new numbering as soon as the update is accepted, while the cells are
        // still on their way.
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->textLabel()->text(), "new 1");
        // rectForRowAtIndexPath gives the final place even during the slide. It is converted
        // before the comparison because cell geometry is relative to the viewport.
        const QRect target = fixture.onScreen(table.rectForRowAtIndexPath({0, 1}));
        EXPECT_EQ(inserted->geometry(), target.translated(c.shift)) << int(c.animation);
        EXPECT_EQ(View::alpha(inserted), c.alpha) << int(c.animation);
        TableViewCell* moved = table.cellForRowAtIndexPath({0, 3});
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->textLabel()->text(), "0.1");
        EXPECT_EQ(moved->geometry(), movedFrom);

        // Halfway: on the way.
        fixture.time.advance(Animation::slideDuration / 2);
        // Row 0.1 travels from y 44 to y 132. Strict bounds on both sides leave the test
        // independent of the easing curve.
        EXPECT_GT(moved->y(), movedFrom.y());
        EXPECT_LT(moved->y(), fixture.onScreen(table.rectForRowAtIndexPath({0, 3})).y());

        fixture.time.advance(1);
        expectSettled(fixture);
    }
}

TEST(TableViewUpdate, DeletedRowsLeaveAndTheOthersCloseUp) {
    TableFixture fixture;
    fixture.setCounts({6});
    fixture.show();
    TableView& table = *fixture.table;
    // Row 4 is selected so that the deletion of two rows above it has to renumber the selection,
    // to 4 - 2 = 2.
    table.selectRowAtIndexPath(IndexPath{0, 4}, false, TableView::ScrollPosition::None);
    TableViewCell* leaving = table.cellForRowAtIndexPath({0, 1});
    const QRect leavingFrom = leaving->geometry();
    TableViewCell* moving = table.cellForRowAtIndexPath({0, 3});
    // Index 1 is removed twice because the old row 2 moves up to 1 after the first removal. The
    // table is given both rows by their old numbers, 1 and 2.
    fixture.rows[0].removeAt(1);
    fixture.rows[0].removeAt(1);
    ASSERT_FALSE(table.deleteRowsAtIndexPaths({{0, 1}, {0, 2}}, RowAnimation::Fade));

    // The deleted rows fade where they were while the rest move up over them.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), moving);
    // The leaving cell can no longer be reached by path, as path 1 now answers with the old row 3,
    // so the pointer taken before the update is used.
    EXPECT_FALSE(leaving->isHidden());
    EXPECT_EQ(leaving->geometry(), leavingFrom);
    fixture.time.advance(Animation::slideDuration / 2);
    EXPECT_GT(View::alpha(leaving), 0.0);
    EXPECT_LT(View::alpha(leaving), 1.0);
    // Old row 3 goes from y 132 to y 44, and halfway it must be strictly between the two.
    EXPECT_LT(moving->y(), 3 * 44);
    EXPECT_GT(moving->y(), 44);

    fixture.time.advance(1);
    expectSettled(fixture);
    EXPECT_TRUE(leaving->isHidden());
    EXPECT_EQ(moving->y(), 44);
    // The selection follows its row.
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table.cellForRowAtIndexPath({0, 2})->isSelected());

    // A selected row that goes takes the selection with it.
    fixture.rows[0].removeAt(2);
    // Row 2 is the selected one here, so there is no row left for the selection to follow.
    ASSERT_FALSE(table.deleteRowsAtIndexPaths({{0, 2}}, RowAnimation::Top));
    fixture.time.advance(1);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    expectSettled(fixture);
}

TEST(TableViewUpdate, OneUpdateOpensASectionClosesAnotherAndTakesTheNewFooterHeights) {
    TableFixture fixture;
    fixture.setCounts({0, 0, 0, 2});
    fixture.customHeaders = true;
    fixture.footers = true;
    // Captured by reference in footerHeight, so assigning it changes what the table is told the
    // next time it asks. Section 0 keeps a footer of 1 whatever is open.
    int open = 3;
    fixture.headerHeight = [](int section) { return section == 0 ? 44.0 : 56.0; };
    fixture.footerHeight = [&](int section) {
        return section == open && section != 0 ? 45.0 : 1.0;
    };
    // Rows differ in height, 30, 40 and 50, so that a wrong row or order shows up in the sums
    // below.
    fixture.rowHeight = [](const IndexPath& path) { return 30.0 + 10 * path.row; };
    fixture.show();
    TableView& table = *fixture.table;
    EXPECT_EQ(table.rectForFooterInSection(3).height(), 45);

    // Open 1 (three rows in from the top), close 3 (its rows fade).
    open = 1;
    fixture.rows[1] = QStringList{"a", "b", "c"};
    fixture.rows[3].clear();
    // Between begin and end the calls are collected and nothing moves yet. Both sections are then
    // checked and animated together as one update.
    table.beginUpdates();
    EXPECT_FALSE(table.insertRowsAtIndexPaths({{1, 0}, {1, 1}, {1, 2}}, RowAnimation::Top));
    EXPECT_FALSE(table.deleteRowsAtIndexPaths({{3, 0}, {3, 1}}, RowAnimation::Fade));
    EXPECT_FALSE(table.isAnimatingUpdate());
    ASSERT_FALSE(table.endUpdates());
    EXPECT_TRUE(table.isAnimatingUpdate());
    fixture.time.advance(1);
    expectSettled(fixture);

    // Tops add up the parts above. Section 1 starts at 44 + 1 = 45 and its rows at 45 + 56 = 101;
    // three rows of 120 and the footer of 45 bring section 2 to 266, and its header and footer
    // bring section 3 to 323.
    const double expected[][2] = {
        {0, 44}, {44 + 1, 56}, {101 + 30 + 40 + 50 + 45, 56}, {266 + 56 + 1, 56}};
    for (int section = 0; section < 4; ++section) {
        EXPECT_EQ(table.rectForHeaderInSection(section).top(), expected[section][0]) << section;
        ASSERT_NE(table.headerViewForSection(section), nullptr);
        EXPECT_EQ(table.headerViewForSection(section)->geometry(),
                  fixture.onScreen(table.rectForHeaderInSection(section)));
    }
    EXPECT_EQ(table.rectForFooterInSection(1).height(), 45);
    EXPECT_EQ(table.rectForFooterInSection(3).height(), 1);
    // Section 3 has lost its rows, so its header of 56 and footer of 1 close the content at 380.
    EXPECT_EQ(table.contentSize().height(), 323 + 56 + 1);

    // Closing in two steps, as the accordion does: a delete, then an empty update for the
    // footer, which takes over from the running delete and ends where both lead.
    open = -1;
    fixture.rows[1].clear();
    ASSERT_FALSE(table.deleteRowsAtIndexPaths({{1, 0}, {1, 1}, {1, 2}}, RowAnimation::Top));
    // Far enough to have begun the delete, so the next update has to start from cells in
    // mid-flight.
    fixture.time.advance(0.05);
    table.beginUpdates();
    ASSERT_FALSE(table.endUpdates());
    fixture.time.advance(1);
    expectSettled(fixture);
    EXPECT_EQ(table.rectForFooterInSection(1).height(), 1);
    // With no open section the footer of section 1 is 1 again: 44 + 1 + 56 + 1 = 102.
    EXPECT_EQ(table.headerViewForSection(2)->y(), 44 + 1 + 56 + 1);
}

// In each case change alters the data source and update tells the table something that doesn't fit
// it. The table starts with sections of 3 and 2 rows, and the error must carry the expected code
// and name the place.
TEST(TableViewUpdate, RefusesAnUpdateThatDoesNotMatchTheDataSourceAndChangesNothing) {
    const struct {
        const char* name;
        std::function<void(TableFixture&)> change;
        std::function<Error(TableView&)> update;
        qint64 code;
        QString mentions;
    } cases[] = {
        {"one row added, two inserted", [](TableFixture& f) { f.rows[0].append("x"); },
         [](TableView& t) {
             // The source now has 3 + 1 = 4 rows, while the insertions claim 3 + 2 = 5.
             return t.insertRowsAtIndexPaths({{0, 1}, {0, 2}}, RowAnimation::Fade);
         },
         TableViewErrorInconsistentRowCount, "section 0 has 4 rows after the update"},
        {"rows changed without telling", [](TableFixture& f) { f.rows[1].removeLast(); },
         [](TableView& t) {
             // An empty update claims that no count has changed, but section 1 went from 2 rows to
             // 1.
             t.beginUpdates();
             return t.endUpdates();
         },
         TableViewErrorInconsistentRowCount, "section 1"},
        {"a row it never had deleted", [](TableFixture&) {},
         [](TableView& t) {
             // The counts disagree here as well, 3 rows against 3 - 1, but the bad path is what
             // gets reported.
             return t.deleteRowsAtIndexPaths({{0, 5}}, RowAnimation::Fade);
         },
         TableViewErrorInvalidIndexPath, "row 5 of section 0"},
        {"a section it does not have", [](TableFixture&) {},
         [](TableView& t) {
             return t.insertRowsAtIndexPaths({{4, 0}}, RowAnimation::Fade);
         },
         TableViewErrorInvalidIndexPath, "section 4"},
        {"a row deleted twice", [](TableFixture& f) { f.rows[0].removeFirst(); },
         [](TableView& t) {
             // The single calls inside a batch are not checked here; the duplicate is reported by
             // endUpdates. It counts as a duplicate even though the two animations differ.
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 0}}, RowAnimation::Fade);
             t.deleteRowsAtIndexPaths({{0, 0}}, RowAnimation::Top);
             return t.endUpdates();
         },
         TableViewErrorInvalidIndexPath, "deleted twice"},
        {"a new section", [](TableFixture& f) { f.rows.push_back({"x"}); },
         [](TableView& t) {
             // Section 2 does exist in the source by now. Row updates can't add sections, so the
             // change in their number is the error, unlike the path into section 4 above.
             return t.insertRowsAtIndexPaths({{2, 0}}, RowAnimation::Fade);
         },
         TableViewErrorSectionCountChanged, "from 2 to 3"},
        {"an end without a beginning", [](TableFixture&) {},
         [](TableView& t) { return t.endUpdates(); }, TableViewErrorUnbalancedUpdates,
         "beginUpdates"},
    };
    for (const auto& c : cases) {
        TableFixture fixture;
        fixture.setCounts({3, 2});
        fixture.show();
        TableView& table = *fixture.table;
        // Must be taken before the source changes and the update is tried.
        const Snapshot before = snapshot(table);
        c.change(fixture);
        const Error error = c.update(table);
        EXPECT_EQ(error.domain(), TableViewErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_TRUE(error.localizedDescription().contains(c.mentions, Qt::CaseInsensitive))
            << c.name << ": " << error.localizedDescription().toStdString();
        EXPECT_FALSE(table.isAnimatingUpdate()) << c.name;
        fixture.time.advance(1);
        // Compared after the clock has moved, so that an animation started in spite of the error
        // would show.
        EXPECT_EQ(snapshot(table), before) << c.name;
        // The next update stands on its own.
        table.reloadData();
        // The reload takes over the changed source, and nothing of the refused update may be left
        // to disturb it.
        expectSettled(fixture);
    }
}

TEST(TableViewUpdate, RowsLeavingTheEndBringTheOffsetBackWithinTheContent) {
    TableFixture fixture;
    fixture.setCounts({20});
    fixture.show();
    TableView& table = *fixture.table;
    // The content is 20 * 44 = 880 high and the viewport 440, so this is the very end of the
    // table.
    table.setContentOffset({0, 20 * 44 - 440}, false);
    for (int i = 0; i < 5; ++i)
        fixture.rows[0].removeLast();
    ASSERT_FALSE(table.deleteRowsAtIndexPaths({{0, 15}, {0, 16}, {0, 17}, {0, 18}, {0, 19}},
                                              RowAnimation::Fade));
    fixture.time.advance(1);
    // Fifteen rows are 660 high, so the furthest valid offset falls from 440 to 220.
    EXPECT_EQ(table.contentOffset().y(), 15 * 44 - 440);
    expectSettled(fixture);
}

TEST(TableViewUpdate, AnUpdateBeforeTheFirstLoadLoads) {
    TableFixture fixture;
    fixture.setCounts({3});
    // The table has not been shown or asked for anything yet. It takes its count from the source,
    // which already includes the row, so the result is 3 and not 3 + 1.
    EXPECT_FALSE(fixture.table->insertRowsAtIndexPaths({{0, 2}}, RowAnimation::Fade));
    EXPECT_EQ(fixture.table->numberOfRowsInSection(0), 3);
}

TEST(TableUpdate, CountsDeletionsBeforeAndInsertionsAfterWhateverTheirOrder) {
    TableUpdate update;
    // The order of the calls is mixed on purpose: deletions are numbered in the old rows and
    // insertions in the new ones, whichever comes first.
    update.insertRows({{0, 4}}, RowAnimation::Fade);
    update.deleteRows({{0, 1}, {0, 3}}, RowAnimation::Fade);
    update.insertRows({{0, 0}}, RowAnimation::Top);
    ASSERT_FALSE(update.validate({5, 2}, {5, 2}));
    const TableUpdate::Mapping mapping = update.mapping({5, 2}, {5, 2});
    // Old rows 0, 2 and 4 survive and fill the new places 1, 2 and 3 in order. Here -1 marks an
    // inserted row; in oldToNew it marks a deleted one.
    EXPECT_EQ(mapping.newToOld[0], (std::vector<int>{-1, 0, 2, 4, -1}));
    EXPECT_EQ(mapping.oldToNew[0], (std::vector<int>{1, -1, 2, -1, 3}));
    EXPECT_EQ(mapping.oldToNew[1], (std::vector<int>{0, 1}));
    EXPECT_EQ(update.insertion({0, 0}), RowAnimation::Top);
    // Row 0 was inserted, not deleted. The same path can mean different rows in the two
    // numberings, so they are looked up separately.
    EXPECT_EQ(update.deletion({0, 0}), std::nullopt);
    // Two out and two in keep section 0 at 5 rows, so 6 is refused.
    EXPECT_EQ(update.validate({5, 2}, {6, 2}).code(), TableViewErrorInconsistentRowCount);
}
