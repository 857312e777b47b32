#pragma once

#include "platform/foundation/IndexPath.h"

#include <QSizeF>

#include <optional>

class CollectionView;

// What a collection view reports of the person's taps, and what it asks of the item sizes.
// Every method is optional. A tap highlights the item while the finger is on it, removes the
// highlight, then selects it; a drag removes the highlight and selects nothing.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    virtual void didHighlightItemAtIndexPath(CollectionView& collectionView,
                                             const IndexPath& indexPath) {}
    virtual void didUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                               const IndexPath& indexPath) {}
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView,
                                          const IndexPath& indexPath) {}
    // Another item's selection took the place of this one.
    virtual void didDeselectItemAtIndexPath(CollectionView& collectionView,
                                            const IndexPath& indexPath) {}
    // None: the flow layout's item size.
    virtual std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView& collectionView,
                                                         const IndexPath& indexPath) {
        return std::nullopt;
    }
};
