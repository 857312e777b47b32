/*
 * Runs a carousel against a recording data source and delegate and checks positions, scrolling,
 * dragging, selection and the reuse of views. Series supplies the labels and writes down what it
 * is asked and told; the fixture joins it to a carousel 800 wide and clears the events of the
 * first load. Animations follow a manual clock, so a test starts a scroll or a drag, advances the
 * clock and then reads the offset and the events in order.
 */
#include "platform/ui/CarouselView.h"
#include "platform/ui/Label.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kItemWidth = 300;

// Item views of 300 by 150 with a label, and what the carousel asked and told.
class Series : public QObject, public CarouselViewDataSource, public CarouselViewDelegate {
public:
    explicit Series(int count)
        : count(count) {}

    int numberOfItemsInCarousel(CarouselView&) override { return count; }
    QWidget* viewForItemAtIndex(CarouselView&, int index, QWidget* reusingView) override {
        // The cast also gives null when there is nothing to reuse, so one check below covers both
        // a missing view and one of another type.
        Label* view = qobject_cast<Label*>(reusingView);
        if (reusingView)
            ++reused;
        if (!view) {
            view = new Label;
            view->resize(kItemWidth, 150);
            ++made;
        }
        view->setText(QString("series %1").arg(index));
        return view;
    }
    double valueForOption(CarouselView&, CarouselOption option, double value) override {
        // Keeps the default the carousel offered, not the answer given, so tests can check both
        // sides.
        asked.insert(int(option), value);
        if (option == CarouselOption::Wrap)
            return wrap;
        return answers.value(int(option), value);
    }
    double carouselItemWidth(CarouselView&) override { return itemWidth; }
    void didSelectItemAtIndex(CarouselView&, int index) override {
        events << QString("select %1").arg(index);
    }
    void carouselCurrentItemIndexDidChange(CarouselView& carousel) override {
        events << QString("current %1").arg(carousel.currentItemIndex());
    }
    void carouselDidEndScrollingAnimation(CarouselView&) override { events << "end"; }

    int count;
    double wrap = 1.0;
    // Zero leaves the width to the size of the item views.
    double itemWidth = 0;
    QHash<int, double> answers;
    QHash<int, double> asked;
    int made = 0;
    int reused = 0;
    QStringList events;
};

class CarouselFixture : public ::testing::Test {
protected:
    void make(int count, double wrap = 1.0) {
        // On a second call this deletes the old Series while the old carousel still exists, which
        // relies on the carousel coping with a delegate that has gone.
        series = std::make_unique<Series>(count);
        series->wrap = wrap;
        carousel = std::make_unique<CarouselView>();
        carousel->setObjectName("carousel");
        carousel->resize(800, 200);
        carousel->setDelegate(series.get());
        carousel->setDataSource(series.get());
        carousel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(carousel.get()));
        // Loading already reports events; clearing them leaves each test with only its own.
        series->events.clear();
    }

    int centreOf(int index) const {
        const QWidget* view = carousel->itemViewAtIndex(index);
        // QRect rounds the centre down: a view from 250 with a width of 300 ends at 549 and gives
        // 399, so 1 is added to reach 400. An item without a view gives -1.
        return view ? view->geometry().center().x() + 1 : -1;
    }
    void key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(carousel.get(), &press);
    }

    // Members are destroyed in reverse order, so the carousel goes first, while its delegate and
    // the clock still exist.
    ManualTimeSource clock;
    std::unique_ptr<Series> series;
    std::unique_ptr<CarouselView> carousel;
};

} // namespace

TEST_F(CarouselFixture, AsksTheDelegateForEveryOptionWithItsDefault) {
    make(6);
    constexpr double unbounded = std::numeric_limits<double>::infinity();

    // The carousel offers 0.0, no wrapping, as its default; the series answers 1.0, and that is
    // why wrapping is on below.
    EXPECT_EQ(series->asked.value(int(CarouselOption::Wrap)), 0.0);
    EXPECT_EQ(series->asked.value(int(CarouselOption::Spacing)), 1.0);
    // Half the view and half an item, in item widths, rounded up, on both sides, and one more.
    EXPECT_EQ(series->asked.value(int(CarouselOption::VisibleItems)), 5.0);
    // The fade limits are infinite by default, so no item lies beyond them.
    EXPECT_EQ(series->asked.value(int(CarouselOption::FadeMin)), -unbounded);
    EXPECT_EQ(series->asked.value(int(CarouselOption::FadeMax)), unbounded);
    EXPECT_EQ(series->asked.value(int(CarouselOption::FadeRange)), 1.0);
    EXPECT_EQ(series->asked.value(int(CarouselOption::FadeMinAlpha)), 0.0);
    EXPECT_TRUE(carousel->isWrapEnabled());
    EXPECT_EQ(carousel->valueForOption(CarouselOption::Spacing), 1.0);
    // Without an answer the item views tell the width.
    EXPECT_EQ(carousel->itemWidth(), kItemWidth);
}

TEST_F(CarouselFixture, StandsTheItemsSideBySideAroundTheCurrentOne) {
    make(6);

    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_EQ(centreOf(0), 400);
    // Neighbours stand one item width from the middle of the view: 400 + 300 and 400 - 300.
    // Wrapping makes item 5 the left neighbour of item 0.
    EXPECT_EQ(centreOf(1), 700);
    EXPECT_EQ(centreOf(5), 100);
    EXPECT_EQ(carousel->itemViewAtIndex(0)->geometry().top(), 25);
    // Only the items that reach into the view have views.
    EXPECT_EQ(carousel->indexesForVisibleItems(), QList<int>({0, 1, 5}));

    series->answers.insert(int(CarouselOption::Spacing), 1.5);
    series->itemWidth = 200;
    carousel->reloadData();
    EXPECT_EQ(carousel->itemWidth(), 200);
    // The distance is now the spacing times the width: 1.5 * 200 = 300.
    EXPECT_EQ(centreOf(1), 400 + 300);
    EXPECT_EQ(centreOf(5), 400 - 300);
}

TEST_F(CarouselFixture, WithoutWrapTheEndsStayEmpty) {
    make(6, 0.0);

    EXPECT_EQ(carousel->itemViewAtIndex(5), nullptr);
    // Without wrapping, targets outside the range are clamped: -3 becomes 0 and 9 becomes 5.
    carousel->scrollToItemAtIndex(-3, false);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    carousel->scrollToItemAtIndex(9, false);
    EXPECT_EQ(carousel->currentItemIndex(), 5);
    EXPECT_EQ(carousel->itemViewAtIndex(0), nullptr);
    EXPECT_EQ(centreOf(4), 100);
}

TEST_F(CarouselFixture, AnAnimatedScrollTakesTheShortWayRoundAndEndsOnTheItem) {
    make(6);

    carousel->scrollToItemAtIndex(5, true);
    EXPECT_TRUE(carousel->isScrolling());
    clock.advance(0.1);
    // Backwards from 0 to 5, not forwards through 1 to 4.
    EXPECT_GT(carousel->scrollOffset(), 5.0);
    // The offset is kept within the six items, so a step back from 0 reads as a value just below
    // 6.
    EXPECT_LT(carousel->scrollOffset(), 6.0);
    clock.advance(0.25);
    EXPECT_EQ(carousel->scrollOffset(), 5.0);
    EXPECT_EQ(carousel->currentItemIndex(), 5);
    EXPECT_EQ(centreOf(5), 400);
    EXPECT_EQ(centreOf(0), 700);
    EXPECT_EQ(series->events, QStringList({"current 5", "end"}));

    series->events.clear();
    carousel->scrollToItemAtIndex(1, true);
    clock.advance(0.35);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    // From 5 to 1 the short way is two steps forward through 0, so item 0 is reported in passing.
    EXPECT_EQ(series->events, QStringList({"current 0", "current 1", "end"}));
}

TEST_F(CarouselFixture, ADragMovesTheItemsAndTheyComeToRestOnOne) {
    make(6);

    // Slowly to the left by a little more than one item, so it rests on the next one.
    PointerInput::press(carousel.get(), {600, 100});
    // The finger moves from 600 to 230, which is 370 points or about 1.23 items of 300. The slow
    // steps and the pause before the release leave too little speed to carry the carousel further.
    for (int x = 590; x >= 230; x -= 30)
        PointerInput::move(carousel.get(), {x, 100}, 100);
    PointerInput::release(carousel.get(), {230, 100}, 200);
    EXPECT_GT(carousel->scrollOffset(), 1.0);
    clock.advance(1.0);

    EXPECT_EQ(carousel->scrollOffset(), 1.0);
    EXPECT_EQ(series->events, QStringList({"current 1", "end"}));
}

TEST_F(CarouselFixture, AFlickCarriesOnByTheDecelerationRate) {
    struct Case {
        double rate;
        // The dragged 0.75 items plus those carried on, rounded. At 0.85 the carry lasts 0.615 s,
        // or 5.77 items: 6.52 rests on 7. At 0.95 it lasts 1.95 s, or 18.28 items: 19.03 rests on
        // 19. At 0.0 nothing is added, and 0.75 rests on 1.
        int rest;
    };
    // The same flick: 0.75 items in 80 ms, 9.375 items a second, carried on for
    // -0.1 / ln(rate) seconds at that speed.
    for (const Case& flick : {Case{0.0, 1}, Case{0.85, 7}, Case{0.95, 19}}) {
        make(40);
        carousel->setDecelerationRate(flick.rate);
        PointerInput::press(carousel.get(), {700, 100});
        // The first 15 points are not part of the 0.75 items: from 685 to 460 is 225 points, and
        // 225 / 300 = 0.75.
        PointerInput::move(carousel.get(), {685, 100}, 20);
        for (int x = 610; x >= 460; x -= 75)
            PointerInput::move(carousel.get(), {x, 100}, 20);
        PointerInput::release(carousel.get(), {460, 100}, 20);
        // Longer than the longest carry of about 1.95 s, so each flick has come to rest.
        clock.advance(3.0);
        EXPECT_EQ(carousel->currentItemIndex(), flick.rest) << "rate " << flick.rate;
        EXPECT_EQ(carousel->scrollOffset(), flick.rest) << "rate " << flick.rate;
    }
}

TEST_F(CarouselFixture, TapsReportTheItemUnderTheFingerAndDragsDoNot) {
    make(6);

    PointerInput::tap(carousel.get(), {400, 100});
    PointerInput::tap(carousel.get(), {700, 100});
    PointerInput::tap(carousel.get(), {100, 60});
    // The item views reach from 25 to 175 in height, so a tap at 10 hits none of them.
    PointerInput::tap(carousel.get(), {400, 10});
    PointerInput::drag(carousel.get(), {400, 100}, {300, 100});

    EXPECT_EQ(series->events, QStringList({"select 0", "select 1", "select 5"}));
}

TEST_F(CarouselFixture, ItemViewsAreReusedAndOnlyThoseInViewExist) {
    make(100);

    for (int index = 0; index < 100; ++index)
        carousel->setCurrentItemIndex(index);

    // Three views fill the width, which leaves room for one spare during the exchange.
    EXPECT_LE(series->made, 4);
    EXPECT_GT(series->reused, 90);
    EXPECT_LE(carousel->findChildren<Label*>().size(), 4);
    EXPECT_EQ(carousel->visibleItemViews().size(), 3);
    // A reused view must carry the text of its new item, not that of the one it showed before.
    EXPECT_EQ(qobject_cast<Label*>(carousel->currentItemView())->text(), "series 99");
    EXPECT_EQ(carousel->indexOfItemView(carousel->itemViewAtIndex(98)), 98);
}

TEST_F(CarouselFixture, FewItemsAppearOnceEach) {
    make(0);
    EXPECT_EQ(carousel->currentItemIndex(), -1);
    EXPECT_EQ(carousel->currentItemView(), nullptr);
    EXPECT_TRUE(carousel->visibleItemViews().isEmpty());
    carousel->scrollToItemAtIndex(2, true);
    // With no items there is nothing to scroll to, so no animation may start.
    EXPECT_FALSE(carousel->isScrolling());

    series->count = 1;
    carousel->reloadData();
    // Going from no item, index -1, to the first one counts as a change of the current item.
    EXPECT_EQ(series->events, QStringList({"current 0"}));
    EXPECT_EQ(carousel->indexesForVisibleItems(), QList<int>({0}));
    EXPECT_EQ(centreOf(0), 400);

    series->count = 2;
    carousel->reloadData();
    EXPECT_EQ(carousel->indexesForVisibleItems(), QList<int>({0, 1}));
    EXPECT_EQ(centreOf(1), 700);
    // The other of two items is both neighbours; it stands on the right, as the next.
    carousel->setCurrentItemIndex(1);
    EXPECT_EQ(centreOf(0), 700);
    EXPECT_EQ(carousel->visibleItemViews().size(), 2);
}

TEST_F(CarouselFixture, TheFadeOptionsDimItemsAwayFromTheCentre) {
    make(6);
    series->answers.insert(int(CarouselOption::FadeMin), -0.5);
    series->answers.insert(int(CarouselOption::FadeMax), 0.5);
    series->answers.insert(int(CarouselOption::FadeRange), 1.0);
    series->answers.insert(int(CarouselOption::FadeMinAlpha), 0.2);
    // Half as wide as the views, so that three items stand on each side.
    series->itemWidth = 150;
    carousel->reloadData();

    EXPECT_DOUBLE_EQ(View::alpha(carousel->itemViewAtIndex(0)), 1.0);
    // Item 1 stands at distance 1, which is 0.5 past the limit of 0.5. Half the range of 1.0 takes
    // off half of the 0.8 between full and least alpha, leaving 0.6.
    EXPECT_DOUBLE_EQ(View::alpha(carousel->itemViewAtIndex(1)), 1.0 - 0.5 * 0.8);
    EXPECT_DOUBLE_EQ(View::alpha(carousel->itemViewAtIndex(5)), 1.0 - 0.5 * 0.8);
    // Item 3 lies 2.5 past the limit, more than the whole range, so it stops at the least alpha.
    EXPECT_DOUBLE_EQ(View::alpha(carousel->itemViewAtIndex(3)), 0.2);
}

TEST_F(CarouselFixture, TheKeyboardMovesToTheNeighboursAndSelectsTheCurrentItem) {
    make(6, 0.0);
    carousel->setFocus(Qt::TabFocusReason);
    auto* ring = carousel->findChild<QWidget*>("focusRing");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->geometry(), carousel->itemViewAtIndex(0)->geometry());

    key(Qt::Key_Left);
    clock.advance(0.35);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    key(Qt::Key_Right);
    clock.advance(0.35);
    EXPECT_EQ(carousel->currentItemIndex(), 1);
    EXPECT_EQ(ring->geometry(), carousel->itemViewAtIndex(1)->geometry());
    key(Qt::Key_Return);
    // The first "end" comes from the Left key: item 0 has no neighbour there without wrapping, so
    // the scroll ends where it began and reports no change.
    EXPECT_EQ(series->events, QStringList({"end", "current 1", "end", "select 1"}));
}

TEST_F(CarouselFixture, ADelegateThatIsGoneIsNeverTold) {
    make(6);
    carousel->scrollToItemAtIndex(2, true);

    // The series is both delegate and data source, and it vanishes while the scroll is still
    // running.
    series.reset();
    clock.advance(0.35);
    carousel->reloadData();

    EXPECT_EQ(carousel->numberOfItems(), 0);
    // With nobody left to answer, the option goes back to its default of no wrapping.
    EXPECT_FALSE(carousel->isWrapEnabled());
}
