#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include "tests/platform/ui/TableFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Wait.h"

#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The kinetic scroller runs on Qt's own animation clock: these tests drive it with real pointer
// events and wait for it with a time limit. The table's own animations stay on the manual clock.
namespace {

// A drag in small steps, each given time to reach the scroller, then a rest before letting go
// (a drag that stops before its release throws nothing).
void drag(QWidget* target, QPoint from, QPoint to, bool rest = true) {
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(target, from + (to - from) * i / steps);
        spinEventLoop(16);
    }
    if (rest)
        spinEventLoop(150);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to);
}

bool settled(const TableView& table) {
    return !table.isDragging() && !table.isDecelerating();
}

// A table of the given rows with a refresh control, and the pulls it reported.
struct PullableTable {
    explicit PullableTable(int rows)
        : control(new RefreshControl)
        , pulled(control, &RefreshControl::valueChanged) {
        fixture.setCounts({rows});
        fixture.show();
        fixture.table->setRefreshControl(control);
    }

    TableFixture fixture;
    TableView& table = *fixture.table;
    RefreshControl* control;
    QSignalSpy pulled;
};

} // namespace

TEST(RefreshControl, BeginsRefreshingOncePerPullPastTheTriggerWhileDragging) {
    RefreshControl control;
    QSignalSpy pulled(&control, &RefreshControl::valueChanged);
    const struct {
        double distance;
        bool dragging;
        bool refreshing;
        int pulls;
    } steps[] = {
        {40, true, false, 0}, {RefreshControl::triggerDistance, true, true, 1},
        {120, true, true, 1}, {10, false, true, 1},
        {0, false, true, 1},
    };
    for (const auto& s : steps) {
        control.setPullDistance(s.distance, s.dragging);
        EXPECT_EQ(control.isRefreshing(), s.refreshing) << s.distance;
        EXPECT_EQ(pulled.count(), s.pulls) << s.distance;
    }
    control.endRefreshing();
    // A bounce past the trigger is no pull; a pull that never went back to nothing neither.
    control.setPullDistance(90, false);
    EXPECT_FALSE(control.isRefreshing());
    control.setPullDistance(90, true);
    EXPECT_EQ(pulled.count(), 2);
    control.endRefreshing();
    control.setPullDistance(95, true);
    EXPECT_FALSE(control.isRefreshing());
    control.setPullDistance(0, true);
    control.setPullDistance(100, true);
    EXPECT_EQ(pulled.count(), 3);
    // From code: refreshing, but no pull.
    control.endRefreshing();
    control.beginRefreshing();
    EXPECT_TRUE(control.isRefreshing());
    EXPECT_EQ(pulled.count(), 3);
}

TEST(TableViewScrolling, PullingTheTableDownRefreshesAndItRestsBelowTheSpinnerUntilTheEnd) {
    PullableTable pullable(30);
    auto& [fixture, table, control, pulled] = pullable;
    EXPECT_EQ(table.findChild<RefreshControl*>("refreshControl"), control);

    drag(table.viewport(), {160, 40}, {160, 420});
    ASSERT_TRUE(waitFor([&] { return settled(table); }));
    EXPECT_EQ(pulled.count(), 1);
    EXPECT_TRUE(control->isRefreshing());
    // The spinner turns above the first row, on screen.
    EXPECT_EQ(table.contentOffset().y(), -RefreshControl::controlHeight);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), QRect(0, 0, table.width(), RefreshControl::controlHeight));
    auto* spinner = control->findChild<ActivityIndicator*>("refreshSpinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->y(), RefreshControl::controlHeight);

    // The load ends: the rows slide back up.
    control->endRefreshing();
    fixture.time.advance(1);
    EXPECT_EQ(table.contentOffset().y(), 0);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(pulled.count(), 1);
}

TEST(TableViewScrolling, AShortPullOnlyBouncesBack) {
    PullableTable pullable(3);
    auto& [fixture, table, control, pulled] = pullable;
    // Even a list shorter than the view bounces, so it can be pulled.
    drag(table.viewport(), {160, 40}, {160, 100});
    ASSERT_TRUE(waitFor([&] { return settled(table); }));
    EXPECT_EQ(pulled.count(), 0);
    EXPECT_EQ(table.contentOffset().y(), 0);
}

TEST(TableViewScrolling, RefreshingFromCodeAsksNothingAndEndsWhereTheTableIs) {
    PullableTable pullable(30);
    auto& [fixture, table, control, pulled] = pullable;
    control->beginRefreshing();
    EXPECT_EQ(table.contentOffset().y(), 0);
    // The top now lies above the first row; scrolled down, an end leaves the rows alone.
    table.setContentOffset({0, -200}, false);
    EXPECT_EQ(table.contentOffset().y(), -RefreshControl::controlHeight);
    table.setContentOffset({0, 300}, false);
    control->endRefreshing();
    fixture.time.advance(1);
    EXPECT_EQ(table.contentOffset().y(), 300);
    table.setContentOffset({0, -200}, false);
    EXPECT_EQ(table.contentOffset().y(), 0);
    EXPECT_EQ(pulled.count(), 0);
}

TEST(TableViewScrolling, AFlickKeepsScrollingAfterTheRelease) {
    TableFixture fixture;
    fixture.setCounts({200});
    fixture.show();
    TableView& table = *fixture.table;
    // The drag starts on a button inside a row.
    auto* button = new Button(table.cellForRowAtIndexPath({0, 9}));
    button->setGeometry(100, 0, 120, 44);
    button->show();
    QSignalSpy clicks(button, &Button::tapped);
    const QPoint start = button->mapTo(table.viewport(), QPoint(60, 40));
    QTest::mousePress(button, Qt::LeftButton, {}, {60, 40});
    ASSERT_TRUE(button->isDown());
    // The first step starts the drag with the pointer still on the button, which lets go.
    QTest::mouseMove(button, {60, 15});
    spinEventLoop(16);
    EXPECT_TRUE(table.isDragging());
    EXPECT_FALSE(button->isDown());
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(table.viewport(), start - QPoint(0, 25 + 40 * i));
        spinEventLoop(16);
    }
    ASSERT_TRUE(waitFor([&] { return table.contentOffset().y() > 100; }));
    QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, start - QPoint(0, 265));
    const double released = table.contentOffset().y();
    ASSERT_TRUE(waitFor([&] { return table.isDecelerating(); }, 1000));
    ASSERT_TRUE(waitFor([&] { return settled(table); }, 10000));
    EXPECT_GT(table.contentOffset().y(), released + 100);
    // No row or button was taken for a tap on the way.
    EXPECT_TRUE(fixture.selected.isEmpty());
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicks.count(), 0);
    for (TableViewCell* cell : table.visibleCells())
        EXPECT_FALSE(cell->isHighlighted());
}

TEST(TableViewScrolling, ATouchDragScrollsToo) {
    TableFixture fixture;
    fixture.setCounts({200});
    fixture.show();
    TableView& table = *fixture.table;
    QPointingDevice* screen = QTest::createTouchDevice();
    QWidget* viewport = table.viewport();
    QTest::touchEvent(viewport, screen).press(0, {160, 400}, viewport);
    for (int i = 1; i <= 8; ++i) {
        QTest::touchEvent(viewport, screen).move(0, {160, 400 - 35 * i}, viewport);
        spinEventLoop(16);
    }
    spinEventLoop(150);
    QTest::touchEvent(viewport, screen).release(0, {160, 120}, viewport);
    ASSERT_TRUE(waitFor([&] { return settled(table) && table.contentOffset().y() > 100; }));
    EXPECT_TRUE(fixture.selected.isEmpty());
}

TEST(TableViewScrolling, ScreenshotOfASectionedListWithItsIndexAndAnOpenRefresh) {
    TableFixture fixture(TableView::Style::Plain, {480, 560});
    fixture.headers = {"A", "B", "K", "N", "S", "Ø"};
    fixture.rows = {
        {"Alle mot alle", "Arkitektens hus", "Augustnatt"},        {"Bakgården", "Bølgeland"},
        {"Kystlinjer", "Kveldsmat med Kari", "Kåkebyen"},          {"Nattfergen", "Nordlys"},
        {"Sjøsprøyt", "Skogens folk", "Sommerhuset", "Storbylys"}, {"Øyriket", "Østlandsvinter"},
    };
    fixture.indexTitles = {"#", "A", "B", "C", "D", "E", "F", "G", "H", "I",
                           "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
                           "T", "U", "V", "W", "X", "Y", "Z", "Æ", "Ø", "Å"};
    fixture.headerHeight = [](int) { return 24.0; };
    fixture.rowHeight = [](const IndexPath&) { return 48.0; };
    TableView& table = *fixture.table;
    table.setBackgroundColor(QColor(0x17, 0x18, 0x1a));
    table.setSectionIndexColor(Qt::lightGray);
    table.setSectionIndexBackgroundColor(QColor(64, 64, 64, 128));
    table.setSectionIndexTrackingBackgroundColor(QColor(64, 64, 64, 204));
    auto* control = new RefreshControl;
    control->setTintColor(Qt::lightGray);
    table.setRefreshControl(control);
    fixture.show();
    for (TableViewCell* cell : table.visibleCells()) {
        cell->textLabel()->setTextColor(QColor(0xcc, 0xcc, 0xcc));
        QFont font = cell->textLabel()->font();
        font.setPixelSize(17);
        cell->textLabel()->setFont(font);
    }
    table.selectRowAtIndexPath(IndexPath{2, 1}, false, TableView::ScrollPosition::None);
    control->beginRefreshing();
    table.setContentOffset({0, -RefreshControl::controlHeight}, false);
    fixture.time.advance(0.3);
    const QString saved = Screenshot::save(*fixture.window, "platform/table-view-sections");
    EXPECT_FALSE(saved.isEmpty());
}
