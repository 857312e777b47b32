/*
 * Checks how a collection view lays out, recycles, scrolls, selects and focuses its cells. The
 * fixture's make() shows a view of 100 by 100 cells at least 10 apart, fed by an Items object that
 * is also its delegate and logs the calls it gets. Tests then move the view by offsets, pointer,
 * wheel or keys and compare its list of visible items with rowsInView(), which works from the item
 * frames alone. Animated scrolls advance only with the fixture's manual clock.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Direction = CollectionViewFlowLayout::ScrollDirection;
using Position = CollectionView::ScrollPosition;

// A cell whose label fills it, so that taps land on a child that lets them through.
class TitleCell : public CollectionViewCell {
    Q_OBJECT
public:
    TitleCell()
        : m_label(new Label(this)) {}

    void setTitle(const QString& title) {
        m_label->setText(title);
        setAccessibleName(title);
    }
    QString title() const { return m_label->text(); }

protected:
    void resizeEvent(QResizeEvent*) override { m_label->setGeometry(rect()); }

private:
    Label* m_label;
};

// Items "item N", and what the collection view asked and told.
class Items : public QObject, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit Items(int count)
        : count(count) {}

    // Only section 0 has items. The count is read afresh on each call, so a test can change it and
    // then reload.
    int numberOfItemsInSection(CollectionView&, int section) override {
        return section == 0 ? count : 0;
    }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view,
                                               const IndexPath& indexPath) override {
        // Counted before the dequeue, so a request that yields no cell counts as well.
        ++cellRequests;
        auto* cell = view.dequeueReusableCell<TitleCell>("TitleCell", indexPath);
        if (cell)
            cell->setTitle(QString("item %1").arg(indexPath.row));
        return cell;
    }
    // The four callbacks append to one list in the order they arrive, so a single comparison
    // checks which calls came, for which item and in what order.
    void didHighlightItemAtIndexPath(CollectionView&, const IndexPath& indexPath) override {
        events << QString("highlight %1").arg(indexPath.row);
    }
    void didUnhighlightItemAtIndexPath(CollectionView&, const IndexPath& indexPath) override {
        events << QString("unhighlight %1").arg(indexPath.row);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& indexPath) override {
        events << QString("select %1").arg(indexPath.row);
    }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& indexPath) override {
        events << QString("deselect %1").arg(indexPath.row);
    }

    int count;
    int cellRequests = 0;
    QStringList events;
};

class CollectionViewFixture : public ::testing::Test {
protected:
    void make(int count, Direction direction, QSize size) {
        items = std::make_unique<Items>(count);
        view = std::make_unique<CollectionView>();
        view->setObjectName("collection");
        view->resize(size);
        CollectionViewFlowLayout* layout = view->collectionViewLayout();
        layout->setScrollDirection(direction);
        layout->setItemSize({100, 100});
        layout->setMinimumLineSpacing(10);
        layout->setMinimumInteritemSpacing(10);
        // Class and layout are in place before the data source is set, since its cells are
        // dequeued under this identifier.
        view->registerClass<TitleCell>("TitleCell");
        view->setDelegate(items.get());
        view->setDataSource(items.get());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Gives null for an item that has no cell at the moment, such as one scrolled out of view; the
    // cast passes null on.
    TitleCell* cell(int row) const {
        return qobject_cast<TitleCell*>(view->cellForItemAtIndexPath({0, row}));
    }
    // Counts hidden cells as well, so cells kept for reuse cannot escape the limits the tests set.
    int cellWidgets() const { return int(view->findChildren<CollectionViewCell*>().size()); }
    // The items whose frames reach into the view, worked out from the geometry alone.
    QList<int> rowsInView() const {
        QList<int> rows;
        const QRectF visible = view->visibleRect();
        for (int row = 0; row < items->count; ++row) {
            // Frames that only touch the edge do not intersect: at offset 100, item 0 of a strip
            // ends at 100 and is left out, while at 99 it is in.
            if (view->frameForItemAtIndexPath({0, row}).intersects(visible))
                rows << row;
        }
        return rows;
    }
    QList<int> visibleRows() const {
        QList<int> rows;
        for (const IndexPath& indexPath : view->indexPathsForVisibleItems())
            rows << indexPath.row;
        return rows;
    }
    // Sends the press straight to the view and handles it before returning, so the result can be
    // checked on the next line. No release follows.
    void key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
    }

    // Members are destroyed in reverse order: the view goes first, then the items it asks and
    // tells, then the clock.
    ManualTimeSource clock;
    std::unique_ptr<Items> items;
    std::unique_ptr<CollectionView> view;
};

} // namespace

TEST_F(CollectionViewFixture, AScreenfulOfCellsServesTwoThousandItems) {
    make(2000, Direction::Horizontal, {600, 120});
    // 600 pixels show at most 7 items 110 apart.
    const int screenful = 7;
    // The last item has no gap after it, hence the 10 taken off. Across the strip the content
    // takes the view's height of 120, not the cell's 100.
    EXPECT_EQ(view->contentSize(), QSizeF(2000 * 110 - 10, 120));

    int most = 0;
    // Steps of 37 are shorter than a cell, so no item is jumped over, and they cut cells at many
    // different places. The largest offset is 219990 - 600 = 219390 and the last step stops at
    // 219373; the view then reaches to 219973, past the start of item 1999 at 219890.
    for (qreal x = 0; x <= view->maximumContentOffset().x(); x += 37) {
        view->setContentOffset({x, 0});
        most = std::max(most, cellWidgets());
        ASSERT_EQ(visibleRows(), rowsInView()) << "at " << x;
        for (const int row : visibleRows()) {
            ASSERT_EQ(cell(row)->title(), QString("item %1").arg(row));
            // Cells are placed in content coordinates, so a cell's geometry does not change with
            // the offset.
            ASSERT_EQ(cell(row)->geometry(), view->frameForItemAtIndexPath({0, row}).toRect());
            ASSERT_TRUE(cell(row)->isVisible());
        }
    }
    EXPECT_LE(most, screenful);
    // Each item was asked for about once on the way through.
    EXPECT_LT(items->cellRequests, 2000 + 2 * screenful);
    EXPECT_EQ(visibleRows().last(), 1999);
}

// One layout to check: the view's size, the margins as left, top, right and bottom, the number of
// items, and the frame expected for the item at row together with the size of the whole content.
struct FlowCase {
    const char* name;
    Direction direction;
    QSize bounds;
    QMarginsF inset;
    int count;
    int row;
    QRectF frame;
    QSizeF contentSize;
};

// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const FlowCase& flow, std::ostream* os) {
    *os << flow.name;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class FlowLayoutFrames : public CollectionViewFixture,
                         public ::testing::WithParamInterface<FlowCase> {};

// In the inset vertical cases three cells and two gaps of 10 need 320 of 380 pixels, and a fourth
// would need 430. The 80 left beside three bare cells make two gaps of 40, so item 4, second on
// the second line, sits at x 10 + 140 and y 20 + 110. With a single unfilled line, as in
// verticalOneLine, the gap stays at the minimum and item 1 sits at 110. In the strip only one cell
// fits the height, so item 2 starts at 8 + 2 * 110 = 228.
TEST_P(FlowLayoutFrames, PlaceItemsInLinesAlongTheScrollDirection) {
    const FlowCase& flow = GetParam();
    make(flow.count, flow.direction, flow.bounds);
    // The view is already shown with its first layout, so this also checks that a changed inset
    // takes effect.
    view->collectionViewLayout()->setSectionInset(flow.inset);

    EXPECT_EQ(view->frameForItemAtIndexPath({0, flow.row}), flow.frame);
    EXPECT_EQ(view->contentSize(), flow.contentSize);
    // An item out of view has no cell; then the computed frame alone is checked.
    if (CollectionViewCell* shown = cell(flow.row))
        EXPECT_EQ(shown->geometry(), flow.frame.toRect());
}

// Vertical, 400 wide with insets of 10 and 20: three items of 100 in 380 pixels, spread 40
// apart; the last line keeps that spacing. Horizontal, 230 high: two items per column, 30 apart.
INSTANTIATE_TEST_SUITE_P(Frames, FlowLayoutFrames,
                         ::testing::Values(FlowCase{"verticalFirst",
                                                    Direction::Vertical,
                                                    {400, 300},
                                                    {10, 20, 10, 20},
                                                    7,
                                                    0,
                                                    {10, 20, 100, 100},
                                                    {400, 20 + 3 * 100 + 2 * 10 + 20}},
                                           FlowCase{"verticalSpread",
                                                    Direction::Vertical,
                                                    {400, 300},
                                                    {10, 20, 10, 20},
                                                    7,
                                                    2,
                                                    {290, 20, 100, 100},
                                                    {400, 360}},
                                           FlowCase{"verticalNextLine",
                                                    Direction::Vertical,
                                                    {400, 300},
                                                    {10, 20, 10, 20},
                                                    7,
                                                    4,
                                                    {150, 130, 100, 100},
                                                    {400, 360}},
                                           FlowCase{"verticalLastLine",
                                                    Direction::Vertical,
                                                    {400, 300},
                                                    {10, 20, 10, 20},
                                                    8,
                                                    7,
                                                    {150, 240, 100, 100},
                                                    {400, 360}},
                                           FlowCase{"verticalOneLine",
                                                    Direction::Vertical,
                                                    {400, 300},
                                                    {},
                                                    2,
                                                    1,
                                                    {110, 0, 100, 100},
                                                    {400, 100}},
                                           FlowCase{"horizontalColumn",
                                                    Direction::Horizontal,
                                                    {300, 230},
                                                    {},
                                                    5,
                                                    1,
                                                    {0, 130, 100, 100},
                                                    {2 * 110 + 100, 230}},
                                           FlowCase{"horizontalNextColumn",
                                                    Direction::Horizontal,
                                                    {300, 230},
                                                    {},
                                                    5,
                                                    4,
                                                    {220, 0, 100, 100},
                                                    {320, 230}},
                                           FlowCase{"horizontalStrip",
                                                    Direction::Horizontal,
                                                    {300, 120},
                                                    {8, 10, 8, 10},
                                                    3,
                                                    2,
                                                    {228, 10, 100, 100},
                                                    {8 + 3 * 100 + 2 * 10 + 8, 120}}),
                         [](const ::testing::TestParamInfo<FlowCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(CollectionViewFixture, SwitchingTheDirectionKeepsTheFirstItemInViewAtTheStart) {
    make(60, Direction::Vertical, {340, 300});
    view->scrollToItemAtIndexPath({0, 27}, Position::Start, false);
    ASSERT_EQ(visibleRows().first(), 27);
    ASSERT_EQ(view->frameForItemAtIndexPath({0, 27}).topLeft(), QPointF(0, 9 * 110));

    view->collectionViewLayout()->setScrollDirection(Direction::Horizontal);

    // Two items per column in 300 pixels: item 27 starts column 13.
    EXPECT_EQ(view->frameForItemAtIndexPath({0, 27}).topLeft(), QPointF(13 * 110, 200));
    // Column 13 holds items 26 and 27. Two cells leave 100 of the 300 pixels, all of it in the one
    // gap between them, so item 27 lies at 200.
    EXPECT_EQ(view->frameForItemAtIndexPath({0, 26}).topLeft(), QPointF(13 * 110, 0));
    EXPECT_EQ(view->contentOffset(), QPointF(13 * 110, 0));
    EXPECT_EQ(visibleRows(), rowsInView());
    EXPECT_EQ(cell(27)->geometry(), QRect(13 * 110, 200, 100, 100));

    view->collectionViewLayout()->setScrollDirection(Direction::Vertical);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 8 * 110));
    EXPECT_EQ(visibleRows(), rowsInView());
}

TEST_F(CollectionViewFixture, ATapHighlightsUnhighlightsThenSelects) {
    make(20, Direction::Horizontal, {600, 120});

    PointerInput::tap(cell(2), {50, 50});
    EXPECT_EQ(items->events, QStringList({"highlight 2", "unhighlight 2", "select 2"}));
    EXPECT_TRUE(cell(2)->isSelected());
    EXPECT_FALSE(cell(2)->isHighlighted());

    items->events.clear();
    // Press and release are sent apart here, so that the highlight can be seen while the pointer
    // is down.
    PointerInput::press(cell(3), {50, 50});
    EXPECT_TRUE(cell(3)->isHighlighted());
    PointerInput::release(cell(3), {50, 50});
    // Only one item stays selected, and the old one is reported as deselected before the new one
    // as selected.
    EXPECT_EQ(items->events,
              QStringList({"highlight 3", "unhighlight 3", "deselect 2", "select 3"}));
    EXPECT_FALSE(cell(2)->isSelected());
    EXPECT_EQ(view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 3}}));

    // Tapped again, a selected item is selected again.
    items->events.clear();
    PointerInput::tap(cell(3), {50, 50});
    EXPECT_EQ(items->events, QStringList({"highlight 3", "unhighlight 3", "select 3"}));
}

TEST_F(CollectionViewFixture, ADragScrollsAndSelectsNothing) {
    make(20, Direction::Horizontal, {600, 120});

    // The positions are relative to cell 3, so the pointer travels 160 pixels to the left. The
    // press highlights the cell; the drag takes the highlight away again without a selection.
    PointerInput::drag(cell(3), {80, 50}, {-80, 50});

    EXPECT_EQ(items->events, QStringList({"highlight 3", "unhighlight 3"}));
    EXPECT_TRUE(waitFor([&] { return view->contentOffset().x() > 100; }));
    // The offset must stand still before the two lists of rows are compared, as they are worked
    // out one after the other.
    view->stopScrolling();
    EXPECT_TRUE(view->indexPathsForSelectedItems().isEmpty());
    EXPECT_EQ(visibleRows(), rowsInView());
}

TEST_F(CollectionViewFixture, SelectingWithoutScrollingLeavesTheOffset) {
    make(100, Direction::Horizontal, {600, 120});

    // Item 50 starts at 5500, far outside the 600 pixels in view, so it has no cell yet. The view
    // has to remember the selection and hand it to the cell made once the item scrolls in.
    view->selectItemAtIndexPath({0, 50}, false, Position::None);

    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(view->indexPathsForSelectedItems(), QList<IndexPath>({{0, 50}}));
    // Unlike a tap, a selection made from code is not reported to the delegate.
    EXPECT_TRUE(items->events.isEmpty());
    // Centred, the view covers 5250 to 5850, so item 49 at 5390 has a cell to check too.
    view->scrollToItemAtIndexPath({0, 50}, Position::Center, false);
    ASSERT_NE(cell(50), nullptr);
    EXPECT_TRUE(cell(50)->isSelected());
    EXPECT_FALSE(cell(49)->isSelected());

    // Selecting another one deselects the first, still without telling the delegate.
    view->selectItemAtIndexPath({0, 49}, false, Position::None);
    EXPECT_FALSE(cell(50)->isSelected());
    EXPECT_TRUE(cell(49)->isSelected());
    EXPECT_TRUE(items->events.isEmpty());
}

TEST_F(CollectionViewFixture, ScrollsItemsToTheirPositions) {
    make(100, Direction::Horizontal, {600, 120});
    view->collectionViewLayout()->setSectionInset({20, 10, 20, 10});
    // This is 20 + 40 * 110 = 4420. Start and End keep the inset of 20 free beside the item,
    // giving offsets of 4400 and 3940, and Center puts its middle at 300, giving 4170.
    const qreal left = view->frameForItemAtIndexPath({0, 40}).left();

    view->scrollToItemAtIndexPath({0, 40}, Position::Start, false);
    EXPECT_EQ(view->contentOffset().x(), left - 20);
    view->scrollToItemAtIndexPath({0, 40}, Position::Center, false);
    EXPECT_EQ(view->contentOffset().x(), left + 50 - 300);
    view->scrollToItemAtIndexPath({0, 40}, Position::End, false);
    EXPECT_EQ(view->contentOffset().x(), left + 100 + 20 - 600);
    // At 3940 the item is already whole in view, so Visible moves nothing.
    view->scrollToItemAtIndexPath({0, 40}, Position::Visible, false);
    EXPECT_EQ(view->contentOffset().x(), left + 100 + 20 - 600);
    // Item 99 would need an offset of 10890, but the content of 11030 ends the scrolling at 10430.
    view->scrollToItemAtIndexPath({0, 99}, Position::Start, false);
    EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
}

TEST_F(CollectionViewFixture, AnAnimatedScrollMovesWithTheClock) {
    make(100, Direction::Horizontal, {600, 120});
    const qreal target = view->frameForItemAtIndexPath({0, 20}).left();

    view->scrollToItemAtIndexPath({0, 20}, Position::Start, true);
    // Starting the animation moves nothing until the clock advances.
    EXPECT_EQ(view->contentOffset().x(), 0);
    clock.advance(0.15);
    EXPECT_GT(view->contentOffset().x(), 0);
    EXPECT_LT(view->contentOffset().x(), target);
    EXPECT_EQ(visibleRows(), rowsInView());
    // The scroll is still under way at 0.15 seconds and has to be over at 0.35, exactly on the
    // target.
    clock.advance(0.2);
    EXPECT_EQ(view->contentOffset().x(), target);
    EXPECT_EQ(visibleRows().first(), 20);

    // An offset set at once stops a running animation where it is.
    view->scrollToItemAtIndexPath({0, 0}, Position::Start, true);
    view->setContentOffset({330, 0});
    // Time enough for the scroll to reach 0 if it were still running.
    clock.advance(0.5);
    EXPECT_EQ(view->contentOffset().x(), 330);
}

TEST_F(CollectionViewFixture, TheWheelScrollsAlongTheScrollDirection) {
    make(100, Direction::Horizontal, {600, 120});
    const QPointF at(300, 60);
    // An angle of 120 is one notch of a common wheel, and the negative sign means towards the
    // user. The delta is vertical although the view scrolls sideways.
    QWheelEvent down(at, view->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &down);

    // The number of lines per notch is a platform setting, so it is read here; with 3 lines the
    // view moves 60 pixels.
    EXPECT_EQ(view->contentOffset().x(), QApplication::wheelScrollLines() * 20);
    EXPECT_EQ(visibleRows(), rowsInView());
}

TEST_F(CollectionViewFixture, TheKeyboardMovesTheFocusAndSelects) {
    make(30, Direction::Vertical, {340, 330});
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    EXPECT_EQ(view->focusedItem(), IndexPath({0, 0}));
    auto* ring = view->findChild<QWidget*>("focusRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->geometry(), cell(0)->geometry());

    key(Qt::Key_Right);
    EXPECT_EQ(view->focusedItem(), IndexPath({0, 1}));
    key(Qt::Key_Down);
    EXPECT_EQ(view->focusedItem(), IndexPath({0, 4}));
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // Down adds 3, the cells in a line of 340 pixels. The first Left goes from 4 to 3 and the
    // second stays there, as the focus does not pass from the start of a line to the one above.
    EXPECT_EQ(view->focusedItem(), IndexPath({0, 3}));
    EXPECT_EQ(ring->geometry(), cell(3)->geometry());
    EXPECT_EQ(cell(3)->accessibleName(), "item 3");

    // Down past the view scrolls the focused item into it.
    for (int step = 0; step < 5; ++step)
        key(Qt::Key_Down);
    EXPECT_EQ(view->focusedItem(), IndexPath({0, 18}));
    ASSERT_NE(cell(18), nullptr);
    EXPECT_TRUE(view->visibleRect().contains(view->frameForItemAtIndexPath({0, 18})));

    key(Qt::Key_Return);
    // The keyboard reports the selection to the delegate as a tap does, but without the two
    // highlight calls.
    EXPECT_EQ(items->events, QStringList({"select 18"}));
    EXPECT_TRUE(cell(18)->isSelected());

    view->clearFocus();
    EXPECT_FALSE(ring->isVisible());
}

TEST_F(CollectionViewFixture, ReloadingAsksAgainAndClearsTheSelection) {
    make(100, Direction::Horizontal, {600, 120});
    view->setContentOffset(view->maximumContentOffset());
    view->selectItemAtIndexPath({0, 98}, false, Position::None);

    // The view learns of the new count only through the reload that follows.
    items->count = 3;
    view->reloadData();

    EXPECT_EQ(view->numberOfItemsInSection(0), 3);
    // Three items take 320 pixels, less than the view's 600, so there is nothing left to scroll
    // and the offset falls back from 10390 to 0.
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(visibleRows(), QList<int>({0, 1, 2}));
    EXPECT_TRUE(view->indexPathsForSelectedItems().isEmpty());
    EXPECT_LE(cellWidgets(), 7);
}

TEST_F(CollectionViewFixture, AnIdentifierWithoutFactoryGivesNoCell) {
    make(3, Direction::Horizontal, {600, 120});

    // make() registers TitleCell only; another identifier gives null.
    EXPECT_EQ(view->dequeueReusableCellWithReuseIdentifier("Unknown", {0, 0}), nullptr);
}

TEST_F(CollectionViewFixture, ADataSourceThatIsGoneIsNeverAsked) {
    make(10, Direction::Horizontal, {600, 120});

    // Destroys the object while the view still has it as data source and delegate. From here on
    // items is null, so helpers that read it, such as rowsInView(), must not be called.
    items.reset();
    view->reloadData();
    // Moving by 200 would bring further items into view and ask for their cells if the view still
    // used its old source.
    view->setContentOffset({200, 0});

    EXPECT_EQ(view->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(view->visibleCells().isEmpty());
}

#include "CollectionViewTest.moc"
