/*
 * Compares the reflowing layout with the plain one it is measured against, on a collection of
 * equal square cells. One test asks both layouts directly whether given bounds need a new layout;
 * the other scrolls and resizes a shown collection and checks the resulting frames. The expected
 * numbers all follow from the item size, the gap and the width.
 */
#include "screens/views/QVRFlowLayout.h"

#include "platform/ui/CollectionView.h"

#include <gtest/gtest.h>

namespace {

class Cells : public CollectionViewDataSource {
public:
    int numberOfItemsInSection(CollectionView&, int) override { return 40; }
    CollectionViewCell* cellForItemAtIndexPath(CollectionView& view,
                                               const IndexPath& indexPath) override {
        return view.dequeueReusableCellWithReuseIdentifier("Cell", indexPath);
    }
};

// A collection of 40 items of 100 by 100, 10 apart, 400 by 300.
std::unique_ptr<CollectionView> collectionWith(CollectionViewFlowLayout* layout, Cells& cells) {
    auto view = std::make_unique<CollectionView>(layout);
    view->resize(400, 300);
    // Only the item size is set. The gap of 10 that the expected frames count on is the layout's
    // own default.
    layout->setItemSize({100, 100});
    view->registerClass<CollectionViewCell>("Cell");
    view->setDataSource(&cells);
    // Shown, so that a new size reaches it at once.
    view->show();
    return view;
}

} // namespace

TEST(QVRFlowLayout, AsksForANewLayoutOnAnyBoundsChange) {
    // Declared before the collections, which get only a pointer to it, so it outlives them.
    Cells cells;
    auto* reflowing = new QVRFlowLayout;
    auto* plain = new CollectionViewFlowLayout;
    const auto first = collectionWith(reflowing, cells);
    const auto second = collectionWith(plain, cells);

    // The starting bounds, a scroll, a turn and an empty rectangle: even bounds that change
    // nothing must give true.
    for (const QRectF& bounds :
         {QRectF(0, 0, 400, 300), QRectF(0, 220, 400, 300), QRectF(0, 0, 300, 400), QRectF()}) {
        EXPECT_TRUE(reflowing->shouldInvalidateLayoutForBoundsChange(bounds));
    }
    // The plain layout only for another size.
    EXPECT_FALSE(plain->shouldInvalidateLayoutForBoundsChange({0, 220, 400, 300}));
    EXPECT_TRUE(plain->shouldInvalidateLayoutForBoundsChange({0, 0, 300, 400}));
}

TEST(QVRFlowLayout, LaysOutAnewAsTheCollectionScrollsAndTurns) {
    Cells cells;
    auto* layout = new QVRFlowLayout;
    const auto view = collectionWith(layout, cells);
    const int before = layout->preparedCount();

    view->setContentOffset({0, 220});
    view->setContentOffset({0, 440});
    // At least one new layout for each of the two scrolls; more are allowed.
    EXPECT_GE(layout->preparedCount(), before + 2);

    // Turned: three items a line become two.
    view->resize(300, 400);
    // Three items need 3 * 100 + 2 * 10 = 320, which fits in 400 but not in 300. Item 2 therefore
    // opens the second line, at 110.
    EXPECT_EQ(view->frameForItemAtIndexPath({0, 2}).topLeft(), QPointF(0, 110));
    // 40 items in twos make 20 lines of 110 each, less the gap after the last: 2190.
    EXPECT_EQ(view->contentSize(), QSizeF(300, 20 * 110 - 10));
    for (const IndexPath& indexPath : view->indexPathsForVisibleItems())
        EXPECT_EQ(view->cellForItemAtIndexPath(indexPath)->geometry(),
                  view->frameForItemAtIndexPath(indexPath).toRect());
}
