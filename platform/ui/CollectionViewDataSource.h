#pragma once

#include "platform/foundation/IndexPath.h"

class CollectionView;
class CollectionViewCell;

// What a collection view shows: asked only for the items in view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // A cell dequeued from the collection view and filled for the item; null shows nothing.
    virtual CollectionViewCell* cellForItemAtIndexPath(CollectionView& collectionView,
                                                       const IndexPath& indexPath) = 0;
};
